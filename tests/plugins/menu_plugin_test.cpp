#include "framework/plugins/image/image_plugin.hpp"
#include "framework/plugins/menu/accelerator.hpp"
#include "framework/plugins/menu/menu_plugin.hpp"
#include "framework/plugins/resources/resources_plugin.hpp"
#include "tests/plugins/fake_menu_display.hpp"
#include "tests/plugins/plugin_call.hpp"

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

using nlohmann::json;
using plugins::MenuNode;

class MenuPlugin : public ::testing::Test {
protected:
    MenuPlugin()
    {
        plugins::register_image_plugin(router, resources);
        plugins::register_resources_plugin(router, resources);
        plugins::register_menu_plugin(router, { resources, channels, display, "Shop" });
    }

    json ok(const std::string& command, const std::string& arguments)
    {
        auto answer = call(router, command, arguments, page.ref);
        EXPECT_TRUE(answer.ok) << command << " " << arguments << ": " << answer.text;
        EXPECT_EQ(answer.answers, 1);
        return answer.value();
    }

    std::string error(const std::string& command, std::optional<std::string> arguments)
    {
        auto answer = call(router, command, std::move(arguments), page.ref);
        EXPECT_FALSE(answer.ok) << command << ": " << answer.text;
        return answer.text;
    }

    // [rid, id] of a new item.
    json make(const std::string& kind, const std::string& options = "{}")
    {
        return ok("menu|new", R"({"kind":")" + kind + R"(","options":)" + options + "}");
    }

    std::shared_ptr<MenuNode> node(std::uint32_t rid)
    {
        auto found = resources->table_for(page.ref).get_any(rid);
        return found ? std::dynamic_pointer_cast<MenuNode>(*found) : nullptr;
    }

    static std::string target(const json& made, const std::string& kind)
    {
        return R"("rid":)" + made[0].dump() + R"(,"kind":")" + kind + "\"";
    }

    std::uint32_t image()
    {
        return ok("image|new", R"({"rgba":[1,2,3,4],"width":1,"height":1})").get<std::uint32_t>();
    }

    std::shared_ptr<plugins::WebviewResources> resources = std::make_shared<plugins::WebviewResources>();
    std::shared_ptr<plugins::ChannelHub> channels = std::make_shared<plugins::ChannelHub>();
    std::shared_ptr<FakeMenuDisplay> display = std::make_shared<FakeMenuDisplay>();
    ipc::PluginRouter router;
    FakeDocument page { "main", 1 };
};

TEST_F(MenuPlugin, NewBuildsTheNestedTreeWithIdsGivenAndMade)
{
    std::uint32_t icon = image();
    json menu = make("Menu", R"({"items":[
        {"text":"File","items":[
            {"id":"save","text":"Save","accelerator":"CmdOrCtrl+Shift+S"},
            {"item":"Separator"},
            {"id":"wrap","text":"Wrap","checked":true},
            {"id":"print","text":"Print","icon":)" + std::to_string(icon) + R"(}]},
        {"kind":"MenuItem","text":"Help"}]})");
    auto root = node(menu[0].get<std::uint32_t>());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id(), menu[1].get<std::string>());

    json top = ok("menu|items", "{" + target(menu, "Menu") + "}");
    ASSERT_EQ(top.size(), 2U);
    EXPECT_EQ(top[0][2], "Submenu");
    EXPECT_EQ(top[1][2], "MenuItem");
    EXPECT_NE(top[0][1], top[1][1]) << "made ids differ";

    json file = ok("menu|items", R"({"rid":)" + top[0][0].dump() + R"(,"kind":"Submenu"})");
    std::vector<std::string> kinds;
    for (const auto& item : file)
        kinds.push_back(item[2]);
    EXPECT_EQ(kinds, (std::vector<std::string> { "MenuItem", "Predefined", "Check", "Icon" }));
    EXPECT_EQ(file[0][1], "save");

    // Every new node is a resource of its own; get finds nested ids.
    EXPECT_EQ(ok("menu|get", "{" + target(menu, "Menu") + R"(,"id":"wrap"})"), file[2]);
    EXPECT_EQ(ok("menu|get", "{" + target(menu, "Menu") + R"(,"id":"nothing"})"), json());
    EXPECT_EQ(ok("menu|is_checked", R"({"rid":)" + file[2][0].dump() + R"(,"kind":"Check"})"), true);
    EXPECT_EQ(ok("menu|text", R"({"rid":)" + file[0][0].dump() + R"(,"kind":"MenuItem"})"), "Save");
    EXPECT_EQ(ok("menu|text", R"({"rid":)" + file[1][0].dump() + R"(,"kind":"Predefined"})"), "");
    auto save = node(file[0][0].get<std::uint32_t>());
    ASSERT_TRUE(save && save->accelerator());
    EXPECT_EQ(*save->accelerator(), (plugins::Accelerator { plugins::MODIFIER_CONTROL | plugins::MODIFIER_SHIFT, "S" }));
    auto print = node(file[3][0].get<std::uint32_t>());
    ASSERT_TRUE(print && print->icon());
    EXPECT_EQ(print->icon()->rgba(), (Bytes { 1, 2, 3, 4 }));
}

TEST_F(MenuPlugin, ItemsAreAddedTakenOutAndChangedInPlace)
{
    json menu = make("Menu");
    json a = make("MenuItem", R"({"id":"a","text":"A"})");
    json b = make("Check", R"({"id":"b"})");
    json c = make("Predefined", R"({"item":"Copy"})");
    std::string at = "{" + target(menu, "Menu");
    ok("menu|append", at + R"(,"items":[[)" + a[0].dump() + R"(,"MenuItem"]]})");
    ok("menu|prepend", at + R"(,"items":[[)" + b[0].dump() + R"(,"Check"]]})");
    ok("menu|insert", at + R"(,"items":[[)" + c[0].dump() + R"(,"Predefined"],{"id":"d"}],"position":1})");
    auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& item : ok("menu|items", at + "}"))
            out.push_back(item[1]);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::string> { "b", c[1], "d", "a" }));

    EXPECT_EQ(ok("menu|remove_at", at + R"(,"position":0})"), json::array({ b[0], "b", "Check" }));
    EXPECT_EQ(ok("menu|remove_at", at + R"(,"position":9})"), json());
    EXPECT_EQ(ok("menu|remove", at + R"(,"item":[)" + a[0].dump() + R"(,"MenuItem"]})"), json());
    EXPECT_EQ(ids(), (std::vector<std::string> { c[1], "d" }));

    std::string item_a = "{" + target(a, "MenuItem");
    ok("menu|set_text", item_a + R"(,"text":"Again"})");
    ok("menu|set_enabled", item_a + R"(,"enabled":false})");
    EXPECT_EQ(ok("menu|text", item_a + "}"), "Again");
    EXPECT_EQ(ok("menu|is_enabled", item_a + "}"), false);
    ok("menu|set_checked", "{" + target(b, "Check") + R"(,"checked":true})");
    EXPECT_EQ(ok("menu|is_checked", "{" + target(b, "Check") + "}"), true);
    EXPECT_EQ(ok("menu|text", "{" + target(c, "Predefined") + "}"), "Copy");
    ok("menu|set_accelerator", item_a + R"(,"accelerator":"Alt+F4"})");
    ASSERT_TRUE(node(a[0])->accelerator());
    ok("menu|set_accelerator", item_a + R"(,"accelerator":null})");
    EXPECT_FALSE(node(a[0])->accelerator());

    json icon = make("Icon");
    ok("menu|set_icon", "{" + target(icon, "Icon") + R"(,"icon":)" + std::to_string(image()) + "}");
    EXPECT_TRUE(node(icon[0])->icon());
    ok("menu|set_icon", "{" + target(icon, "Icon") + R"(,"icon":null})");
    EXPECT_FALSE(node(icon[0])->icon());
}

TEST_F(MenuPlugin, AnActivatedItemSendsItsIdToItsChannel)
{
    json item = ok("menu|new", R"({"kind":"Check","options":{"id":"wrap"},"handler":7})");
    json plain = make("MenuItem", R"({"id":"quiet"})");
    display->activate(*node(item[0]));
    display->activate(*node(plain[0]));
    display->activate(*node(item[0]));
    ASSERT_EQ(page.page->pushes.size(), 2U);
    EXPECT_EQ(page.page->pushes[0].callback, 7U);
    EXPECT_EQ(page.page->pushes[0].json, R"({"index":0,"message":"wrap"})");
    EXPECT_EQ(page.page->pushes[1].json, R"({"index":1,"message":"wrap"})");
    // The check turned each time, as the platform's menu shows it.
    EXPECT_EQ(ok("menu|is_checked", "{" + target(item, "Check") + "}"), false);

    // A nested item's handler is a channel of the same document.
    json menu = make("Menu", R"({"items":[{"id":"n","handler":3}]})");
    display->activate(*node(menu[0])->items()[0]);
    ASSERT_EQ(page.page->pushes.size(), 3U);
    EXPECT_EQ(page.page->pushes[2].callback, 3U);
}

TEST_F(MenuPlugin, AWindowMenuIsShownAndGoesWithItsLastRid)
{
    json first = make("Menu");
    json second = ok("menu|create_default", "{}");
    EXPECT_EQ(ok("menu|set_as_window_menu", R"({"rid":)" + first[0].dump() + "}"), json());
    EXPECT_EQ(ok("menu|set_as_window_menu", R"({"rid":)" + second[0].dump() + R"(,"window":"main"})"), first);
    EXPECT_EQ(display->window_menus["main"].lock(), node(second[0]));
    EXPECT_EQ(error("menu|set_as_window_menu", R"({"rid":)" + first[0].dump() + R"(,"window":"side"})"),
        "window `side` not found");
    EXPECT_EQ(display->window_menus["main"].lock(), node(second[0])) << "a refused call changes nothing";

    int changes = display->changes;
    ok("resources|close", R"({"rid":)" + second[0].dump() + "}");
    EXPECT_TRUE(display->window_menus["main"].expired());
    EXPECT_GT(display->changes, changes) << "the display hears that the menu went";
    EXPECT_EQ(ok("menu|set_as_window_menu", R"({"rid":)" + first[0].dump() + "}"), json()) << "no previous menu left";

    display->windows.push_back("side");
    EXPECT_EQ(ok("menu|set_as_app_menu", R"({"rid":)" + first[0].dump() + "}"), json());
    EXPECT_EQ(display->window_menus["side"].lock(), node(first[0]));
    EXPECT_EQ(ok("menu|set_as_app_menu", R"({"rid":)" + first[0].dump() + "}"), first);
}

TEST_F(MenuPlugin, TheOtherPlatformsApplicationSubmenusChangeNothing)
{
    json submenu = make("Submenu", R"({"text":"Help"})");
    for (const char* command : { "menu|set_as_help_menu_for_nsapp", "menu|set_as_windows_menu_for_nsapp" }) {
        EXPECT_EQ(ok(command, R"({"rid":)" + submenu[0].dump() + "}"), json()) << command;
        EXPECT_EQ(error(command, R"({"rid":99})"), "resource id 99 not found");
    }
    EXPECT_TRUE(display->window_menus.empty());
    EXPECT_TRUE(display->popups.empty());
}

TEST_F(MenuPlugin, TheDefaultMenuHasTheApplicationEditAndWindowSubmenus)
{
    json menu = ok("menu|create_default", "{}");
    auto root = node(menu[0]);
    ASSERT_EQ(root->items().size(), 3U);
    EXPECT_EQ(root->items()[0]->text(), "Shop");
    EXPECT_EQ(root->items()[1]->text(), "Edit");
    EXPECT_EQ(root->items()[2]->text(), "Window");
    auto has = [](const MenuNode& submenu, plugins::PredefinedItem wanted) {
        for (const auto& item : submenu.items()) {
            if (item->item_kind() == plugins::ItemKind::Predefined && item->predefined() == wanted)
                return true;
        }
        return false;
    };
    using P = plugins::PredefinedItem;
    EXPECT_TRUE(has(*root->items()[0], P::Quit));
    for (P item : { P::Cut, P::Copy, P::Paste, P::SelectAll, P::Undo, P::Redo })
        EXPECT_TRUE(has(*root->items()[1], item)) << plugins::predefined_name(item);
    EXPECT_TRUE(has(*root->items()[2], P::Minimize));
    // Every node of it is a resource.
    EXPECT_EQ(node(root->items()[1]->items()[0]->rid()), root->items()[1]->items()[0]);
}

TEST_F(MenuPlugin, PopupShowsAMenuAtAPlaceOrAtThePointer)
{
    json menu = make("Menu", R"({"items":[{"text":"A"}]})");
    json submenu = make("Submenu", R"({"items":[{"text":"B"}]})");
    ok("menu|popup", "{" + target(menu, "Menu") + R"(,"at":{"x":10,"y":20.5}})");
    ok("menu|popup", "{" + target(submenu, "Submenu") + R"(,"window":"main"})");
    ASSERT_EQ(display->popups.size(), 2U);
    ASSERT_TRUE(display->popups[0].at);
    EXPECT_EQ(display->popups[0].at->y, 20.5);
    EXPECT_FALSE(display->popups[1].at);
    EXPECT_EQ(display->popups[1].menu, node(submenu[0]));
}

struct ErrorCase {
    const char* name;
    const char* command;
    std::optional<std::string> arguments; // $MENU, $ITEM, $CHECK, $IMAGE stand for rids
    std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class MenuErrors : public MenuPlugin, public ::testing::WithParamInterface<ErrorCase> { };

std::string with_rids(std::string text, const std::map<std::string, std::uint32_t>& rids)
{
    for (const auto& [name, rid] : rids) {
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
            text.replace(at, name.size(), std::to_string(rid));
    }
    return text;
}

TEST_P(MenuErrors, AreRefusedAndLeaveEverythingAsItWas)
{
    const ErrorCase& c = GetParam();
    std::map<std::string, std::uint32_t> rids {
        { "$MENU", make("Menu", R"({"items":[{"id":"x","text":"X"}]})")[0] },
        { "$ITEM", make("MenuItem", R"({"id":"item"})")[0] },
        { "$CHECK", make("Check")[0] },
        { "$SUB", make("Submenu")[0] },
        { "$IMAGE", image() },
    };
    auto closed = make("MenuItem")[0].get<std::uint32_t>();
    ok("resources|close", R"({"rid":)" + std::to_string(closed) + "}");
    rids["$CLOSED"] = closed;
    std::size_t before = resources->table_for(page.ref).size();
    auto root = node(rids["$MENU"]);
    std::size_t items = root->items().size();

    std::optional<std::string> arguments;
    if (c.arguments)
        arguments = with_rids(*c.arguments, rids);
    auto answer = call(router, c.command, arguments, page.ref);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.answers, 1);
    EXPECT_EQ(answer.text, with_rids(c.error, rids));
    EXPECT_EQ(resources->table_for(page.ref).size(), before) << "a refused call adds no resource";
    EXPECT_EQ(root->items().size(), items);
    EXPECT_EQ(root->items()[0]->text(), "X");
}

const std::string NEW_OPTIONS = "invalid args `options` for command `new`: ";

const ErrorCase ERROR_CASES[] = {
    { "new_bytes_payload", "menu|new", BYTES_PAYLOAD,
        "invalid args `kind` for command `new`: command new expected a value for key kind but the IPC call used a bytes payload" },
    { "new_missing_kind", "menu|new", R"({})", "invalid args `kind` for command `new`: command new missing required key kind" },
    { "new_kind_number", "menu|new", R"({"kind":3})", "invalid args `kind` for command `new`: invalid type: integer `3`, expected a string" },
    { "new_unknown_kind", "menu|new", R"({"kind":"Button"})",
        "invalid args `kind` for command `new`: unknown menu kind \"Button\", expected one of Menu, Submenu, MenuItem, Check, Icon, Predefined" },
    { "new_options_list", "menu|new", R"({"kind":"Menu","options":[]})", NEW_OPTIONS + "invalid type: sequence, expected a map" },
    { "new_handler_text", "menu|new", R"({"kind":"Menu","handler":"7"})",
        "invalid args `handler` for command `new`: invalid type: string \"7\", expected u32" },
    { "new_text_number", "menu|new", R"({"kind":"MenuItem","options":{"text":5}})", NEW_OPTIONS + "text: invalid type: integer `5`, expected a string" },
    { "new_enabled_text", "menu|new", R"({"kind":"MenuItem","options":{"enabled":"yes"}})",
        NEW_OPTIONS + "enabled: invalid type: string \"yes\", expected a boolean" },
    { "new_unknown_option", "menu|new", R"({"kind":"MenuItem","options":{"colour":"red"}})", NEW_OPTIONS + "unknown menu option colour" },
    { "new_checked_on_item", "menu|new", R"({"kind":"MenuItem","options":{"checked":true}})",
        NEW_OPTIONS + "checked: a MenuItem has no checked state" },
    { "new_icon_on_check", "menu|new", R"({"kind":"Check","options":{"icon":$IMAGE}})", NEW_OPTIONS + "icon: a Check has no icon" },
    { "new_text_on_menu", "menu|new", R"({"kind":"Menu","options":{"text":"x"}})", NEW_OPTIONS + "text: a Menu has no text" },
    { "new_accelerator_bad", "menu|new", R"({"kind":"MenuItem","options":{"accelerator":"Ctrl+Shift"}})",
        NEW_OPTIONS + "the accelerator \"Ctrl+Shift\" does not parse: it has modifiers but no key" },
    { "new_icon_unknown", "menu|new", R"({"kind":"Icon","options":{"icon":999}})", NEW_OPTIONS + "icon: resource id 999 not found" },
    { "new_icon_not_image", "menu|new", R"({"kind":"Icon","options":{"icon":$ITEM}})",
        NEW_OPTIONS + "icon: resource id $ITEM is of kind MenuItem, not Image" },
    { "new_predefined_without_item", "menu|new", R"({"kind":"Predefined"})",
        NEW_OPTIONS + "a Predefined item needs the option item, the name of the item" },
    { "new_predefined_unknown", "menu|new", R"({"kind":"Predefined","options":{"item":"Print"}})",
        NEW_OPTIONS
            + "unknown predefined menu item \"Print\", expected one of Separator, Copy, Cut, Paste, SelectAll, Undo, Redo, "
              "Minimize, Maximize, Fullscreen, Hide, HideOthers, ShowAll, CloseWindow, Quit, About, Services" },
    // The first nested items are valid: none of them may stay behind.
    { "new_nested_bad_late", "menu|new", R"({"kind":"Menu","options":{"items":[{"text":"ok"},{"items":[{"text":"ok"},{"checked":1}]}]}})",
        NEW_OPTIONS + "items: item 1: items: item 1: checked: invalid type: integer `1`, expected a boolean" },
    { "new_nested_pair_wrong_kind", "menu|new", R"({"kind":"Menu","options":{"items":[[$ITEM,"Check"]]}})",
        NEW_OPTIONS + "items: item 0: resource id $ITEM is of kind MenuItem, not Check" },
    { "new_nested_pair_closed", "menu|new", R"({"kind":"Menu","options":{"items":[[$CLOSED,"MenuItem"]]}})",
        NEW_OPTIONS + "items: item 0: resource id $CLOSED not found" },
    { "new_nested_menu", "menu|new", R"({"kind":"Menu","options":{"items":[[$MENU,"Menu"]]}})",
        NEW_OPTIONS + "items: a Menu cannot be an item of another menu; make it a Submenu" },
    { "new_nested_number", "menu|new", R"({"kind":"Submenu","options":{"items":[5]}})",
        NEW_OPTIONS + "items: item 0: an item is [rid, kind] or the options of a new item, not integer `5`" },
    { "append_unknown_rid", "menu|append", R"({"rid":999,"kind":"Menu","items":[]})", "resource id 999 not found" },
    { "append_closed_rid", "menu|append", R"({"rid":$CLOSED,"kind":"Menu","items":[]})", "resource id $CLOSED not found" },
    { "append_image_rid", "menu|append", R"({"rid":$IMAGE,"kind":"Menu","items":[]})", "resource id $IMAGE is of kind Image, not Menu" },
    { "append_kind_mismatch", "menu|append", R"({"rid":$MENU,"kind":"Submenu","items":[]})", "resource id $MENU is of kind Menu, not Submenu" },
    { "append_to_item", "menu|append", R"({"rid":$ITEM,"kind":"MenuItem","items":[]})", "a MenuItem has no items" },
    { "append_rid_text", "menu|append", R"({"rid":"1","kind":"Menu","items":[]})",
        "invalid args `rid` for command `append`: invalid type: string \"1\", expected u32" },
    { "append_items_map", "menu|append", R"({"rid":$MENU,"kind":"Menu","items":{}})",
        "invalid args `items` for command `append`: invalid type: map, expected a sequence" },
    { "append_missing_items", "menu|append", R"({"rid":$MENU,"kind":"Menu"})",
        "invalid args `items` for command `append`: command append missing required key items" },
    // The first item is fine; the second refuses the whole call.
    { "append_second_bad", "menu|append", R"({"rid":$MENU,"kind":"Menu","items":[{"text":"new"},[$IMAGE,"Icon"]]})",
        "invalid args `items` for command `append`: item 1: resource id $IMAGE is of kind Image, not Icon" },
    { "append_submenu_into_itself", "menu|append", R"({"rid":$SUB,"kind":"Submenu","items":[[$SUB,"Submenu"]]})",
        "the submenu $SUB cannot be put inside itself" },
    { "insert_past_end", "menu|insert", R"({"rid":$MENU,"kind":"Menu","items":[{"text":"late"}],"position":2})",
        "invalid args `position` for command `insert`: position 2 is past the end of the menu's 1 item" },
    { "insert_position_negative", "menu|insert", R"({"rid":$MENU,"kind":"Menu","items":[],"position":-1})",
        "invalid args `position` for command `insert`: invalid value: integer `-1`, expected u32" },
    { "remove_not_there", "menu|remove", R"({"rid":$MENU,"kind":"Menu","item":[$ITEM,"MenuItem"]})",
        "the item $ITEM is not in the menu $MENU" },
    { "remove_item_options", "menu|remove", R"({"rid":$MENU,"kind":"Menu","item":{"id":"x"}})",
        "invalid args `item` for command `remove`: expected [rid, kind], not map" },
    { "remove_at_fraction", "menu|remove_at", R"({"rid":$MENU,"kind":"Menu","position":0.5})",
        "invalid args `position` for command `remove_at`: invalid type: floating point `0.5`, expected u32" },
    { "items_missing_kind", "menu|items", R"({"rid":$MENU})", "invalid args `kind` for command `items`: command items missing required key kind" },
    { "get_id_number", "menu|get", R"({"rid":$MENU,"kind":"Menu","id":1})",
        "invalid args `id` for command `get`: invalid type: integer `1`, expected a string" },
    { "text_of_menu", "menu|text", R"({"rid":$MENU,"kind":"Menu"})", "a Menu has no text" },
    { "set_text_number", "menu|set_text", R"({"rid":$ITEM,"kind":"MenuItem","text":1})",
        "invalid args `text` for command `set_text`: invalid type: integer `1`, expected a string" },
    { "is_enabled_of_menu", "menu|is_enabled", R"({"rid":$MENU,"kind":"Menu"})", "a Menu has no enabled state" },
    { "set_enabled_text", "menu|set_enabled", R"({"rid":$ITEM,"kind":"MenuItem","enabled":"no"})",
        "invalid args `enabled` for command `set_enabled`: invalid type: string \"no\", expected a boolean" },
    { "is_checked_of_item", "menu|is_checked", R"({"rid":$ITEM,"kind":"MenuItem"})", "a MenuItem has no checked state" },
    { "set_checked_missing", "menu|set_checked", R"({"rid":$CHECK,"kind":"Check"})",
        "invalid args `checked` for command `set_checked`: command set_checked missing required key checked" },
    { "set_accelerator_bad", "menu|set_accelerator", R"({"rid":$ITEM,"kind":"MenuItem","accelerator":"Ctrl+Hyper+X"})",
        "invalid args `accelerator` for command `set_accelerator`: the accelerator \"Ctrl+Hyper+X\" does not parse: "
        "\"Hyper\" is not a modifier (Ctrl, CmdOrCtrl, Shift, Alt or Super)" },
    { "set_accelerator_on_submenu", "menu|set_accelerator", R"({"rid":$SUB,"kind":"Submenu","accelerator":"A"})",
        "a Submenu has no accelerator" },
    { "set_icon_on_item", "menu|set_icon", R"({"rid":$ITEM,"kind":"MenuItem","icon":$IMAGE})", "a MenuItem has no icon" },
    { "set_as_window_menu_of_item", "menu|set_as_window_menu", R"({"rid":$ITEM})", "resource id $ITEM is of kind MenuItem, not Menu" },
    { "set_as_window_menu_window_number", "menu|set_as_window_menu", R"({"rid":$MENU,"window":1})",
        "invalid args `window` for command `set_as_window_menu`: invalid type: integer `1`, expected a string" },
    { "set_as_app_menu_closed", "menu|set_as_app_menu", R"({"rid":$CLOSED})", "resource id $CLOSED not found" },
    { "nsapp_with_menu", "menu|set_as_help_menu_for_nsapp", R"({"rid":$MENU})", "resource id $MENU is of kind Menu, not Submenu" },
    { "popup_at_list", "menu|popup", R"({"rid":$MENU,"kind":"Menu","at":[1,2]})",
        "invalid args `at` for command `popup`: invalid type: sequence, expected a map {x, y}" },
    { "popup_at_text", "menu|popup", R"({"rid":$MENU,"kind":"Menu","at":{"x":"1","y":2}})",
        "invalid args `at` for command `popup`: x: invalid type: string \"1\", expected f64" },
    { "popup_unknown_window", "menu|popup", R"({"rid":$MENU,"kind":"Menu","window":"side"})", "window `side` not found" },
    { "popup_of_item", "menu|popup", R"({"rid":$ITEM,"kind":"MenuItem"})", "a MenuItem has no items" },
};

INSTANTIATE_TEST_SUITE_P(Commands, MenuErrors, ::testing::ValuesIn(ERROR_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuPlugin, ResourcesOfAnotherWebviewAreUnknown)
{
    FakeDocument side { "side", 2 };
    json mine = make("Menu");
    auto answer = call(router, "menu|items", "{" + target(mine, "Menu") + "}", side.ref);
    EXPECT_EQ(answer.text, "resource id " + mine[0].dump() + " not found");
}

struct AcceleratorCase {
    const char* text;
    std::uint8_t modifiers;
    const char* key; // empty: refused
    const char* why = "";
};

TEST(Accelerator, ParsesWhatPagesWriteAndRefusesTheRest)
{
    using namespace plugins;
    const AcceleratorCase cases[] = {
        { "CmdOrCtrl+Shift+S", MODIFIER_CONTROL | MODIFIER_SHIFT, "S" },
        { "commandorcontrol+q", MODIFIER_CONTROL, "Q" },
        { "Ctrl+Alt+Delete", MODIFIER_CONTROL | MODIFIER_ALT, "Delete" },
        { "Super+F12", MODIFIER_SUPER, "F12" },
        { "Shift + Plus", MODIFIER_SHIFT, "Plus" },
        { "Ctrl+,", MODIFIER_CONTROL, "," },
        { "F1", 0, "F1" },
        { "Alt+ArrowUp", MODIFIER_ALT, "Up" },
        { "Ctrl+0", MODIFIER_CONTROL, "0" },
        { "", 0, "", "it is empty" },
        { "Ctrl+", 0, "", "no key after the last '+'" },
        { "Ctrl++S", 0, "", "an empty part before a '+'" },
        { "Ctrl+Shift", 0, "", "it has modifiers but no key" },
        { "Ctrl+Ctrl+S", 0, "", "\"Ctrl\" repeats a modifier" },
        { "Ctrl+S+T", 0, "", "\"S\" is not a modifier (Ctrl, CmdOrCtrl, Shift, Alt or Super)" },
        { "Ctrl+F25", 0, "", "\"F25\" is not a key" },
        { "Ctrl+F0", 0, "", "\"F0\" is not a key" },
        { "Ctrl+é", 0, "", "\"é\" is not a key" },
        { "Ctrl+Hello", 0, "", "\"Hello\" is not a key" },
    };
    for (const auto& c : cases) {
        auto parsed = parse_accelerator(c.text);
        if (*c.key) {
            ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
            EXPECT_EQ(*parsed, (Accelerator { c.modifiers, c.key })) << c.text;
        } else {
            ASSERT_FALSE(parsed) << c.text;
            EXPECT_EQ(parsed.error(), "the accelerator \"" + std::string(c.text) + "\" does not parse: " + c.why);
        }
    }
}

} // namespace
} // namespace orv::testing
