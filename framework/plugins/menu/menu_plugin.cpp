#include "framework/plugins/menu/menu_plugin.hpp"

#include "framework/ipc/arguments.hpp"
#include "framework/plugins/menu/menu_item.hpp"
#include "framework/plugins/plugin_answer.hpp"

#include <map>
#include <utility>
#include <vector>

namespace orv::plugins {

namespace {

using Json = nlohmann::json;
using NodePtr = std::shared_ptr<MenuNode>;

// Options nested deeper than this are refused: the tree is walked
// recursively, here and where it is drawn.
constexpr unsigned MAX_NESTING = 64;

struct MenuState {
    MenuPluginDeps deps;
    std::map<std::string, std::weak_ptr<MenuNode>, std::less<>> window_menus;
    std::weak_ptr<MenuNode> app_menu;
    std::uint64_t next_id { 1 };
};

// One command's call: the state, the invocation and the caller's table.
struct Call {
    MenuState& state;
    ipc::Invocation& invocation;
    std::string_view command;
    ResourceTable& table;
};

Json entry(const MenuNode& node) { return Json::array({ node.rid(), node.id(), node.kind() }); }
Json rid_and_id(const MenuNode& node) { return Json::array({ node.rid(), node.id() }); }

Result<NodePtr> node_by_rid(const ResourceTable& table, ResourceId rid, std::optional<ItemKind> wanted)
{
    auto found = table.get_any(rid);
    if (!found)
        return make_error(std::move(found.error()));
    auto node = std::dynamic_pointer_cast<MenuNode>(*found);
    std::string_view wanted_name = wanted ? kind_name(*wanted) : std::string_view("a menu or menu item");
    if (!node)
        return make_error(resource_kind_error(rid, (*found)->kind(), wanted_name));
    if (wanted && node->item_kind() != *wanted)
        return make_error(resource_kind_error(rid, node->kind(), wanted_name));
    return node;
}

Result<ItemKind> read_kind(std::string_view command, std::string_view key, ipc::Invocation& invocation)
{
    auto name = ipc::read_string_argument(command, key, invocation);
    if (!name)
        return make_error(std::move(name.error()));
    auto kind = kind_from_name(*name);
    if (!kind)
        return make_error(ipc::argument_error(command, key, kind.error()));
    return kind;
}

// The node that {rid, kind} name; the kind must be the node's own.
Result<NodePtr> read_target(const Call& call)
{
    auto rid = ipc::read_u32_argument(call.command, "rid", call.invocation);
    if (!rid)
        return make_error(std::move(rid.error()));
    auto kind = read_kind(call.command, "kind", call.invocation);
    if (!kind)
        return make_error(std::move(kind.error()));
    return node_by_rid(call.table, *rid, *kind);
}

Result<NodePtr> read_container(const Call& call)
{
    auto node = read_target(call);
    if (node && !(*node)->is_container())
        return make_error("a " + std::string((*node)->kind()) + " has no items");
    return node;
}

// What each kind carries besides its id.
enum class Property { Text, Enabled, Checked, Accelerator, Icon, Predefined, Items };

bool has_property(ItemKind kind, Property property)
{
    switch (property) {
    case Property::Text:
        return kind != ItemKind::Menu;
    case Property::Enabled:
        return kind != ItemKind::Menu && kind != ItemKind::Predefined;
    case Property::Checked:
        return kind == ItemKind::Check;
    case Property::Accelerator:
        return kind == ItemKind::MenuItem || kind == ItemKind::Check || kind == ItemKind::Icon;
    case Property::Icon:
        return kind == ItemKind::Icon;
    case Property::Predefined:
        return kind == ItemKind::Predefined;
    case Property::Items:
        return kind == ItemKind::Menu || kind == ItemKind::Submenu;
    }
    return false;
}

std::string_view property_text(Property property)
{
    switch (property) {
    case Property::Text:
        return "text";
    case Property::Enabled:
        return "enabled state";
    case Property::Checked:
        return "checked state";
    case Property::Accelerator:
        return "accelerator";
    case Property::Icon:
        return "icon";
    case Property::Predefined:
        return "predefined item";
    case Property::Items:
        return "items";
    }
    return "";
}

Result<void> check_property(const MenuNode& node, Property property)
{
    if (has_property(node.item_kind(), property))
        return {};
    return make_error("a " + std::string(node.kind()) + " has no " + std::string(property_text(property)));
}

Result<NodePtr> read_target_with(const Call& call, Property property)
{
    auto node = read_target(call);
    if (!node)
        return node;
    if (auto has = check_property(**node, property); !has)
        return make_error(std::move(has.error()));
    return node;
}

Result<std::shared_ptr<const Image>> image_value(const ResourceTable& table, const Json& value)
{
    auto rid = ipc::u32_value(value);
    if (!rid)
        return make_error(std::move(rid.error()));
    auto image = table.get<Image>(*rid);
    if (!image)
        return make_error(std::move(image.error()));
    return std::shared_ptr<const Image>(std::move(*image));
}

// Builds new nodes from options; none is in the table until the whole
// call has succeeded (register_fresh), so a refused call leaves nothing.
class TreeBuilder {
public:
    explicit TreeBuilder(const Call& call) : m_call(call) { }

    Result<NodePtr> build(ItemKind kind, Json* options, std::optional<std::uint32_t> handler, unsigned depth);

    // An element of an `items` list: [rid, kind] of an existing item, or the
    // options of a new one (with `kind`, else the kind its options imply).
    Result<NodePtr> element(Json& value, unsigned depth);
    Result<std::vector<NodePtr>> elements(Json& list, unsigned depth);

    // Gives every new node of `root`'s tree its id in the table.
    void register_fresh(const NodePtr& root)
    {
        if (root->rid() != 0)
            return;
        root->set_rid(m_call.table.add(root));
        for (const auto& item : root->items())
            register_fresh(item);
    }

private:
    Result<void> apply_option(MenuNode& node, const std::string& key, Json& value, unsigned depth);

    const Call& m_call;
};

ItemKind implied_kind(const Json& options)
{
    if (options.contains("items"))
        return ItemKind::Submenu;
    if (options.contains("item"))
        return ItemKind::Predefined;
    if (options.contains("checked"))
        return ItemKind::Check;
    if (options.contains("icon"))
        return ItemKind::Icon;
    return ItemKind::MenuItem;
}

Result<NodePtr> TreeBuilder::element(Json& value, unsigned depth)
{
    if (value.is_array() && value.size() == 2) {
        auto rid = ipc::u32_value(value[0]);
        if (!rid)
            return make_error("[rid, kind]: " + rid.error());
        auto name = ipc::string_value(value[1]);
        if (!name)
            return make_error("[rid, kind]: " + name.error());
        auto kind = kind_from_name(*name);
        if (!kind)
            return make_error(std::move(kind.error()));
        return node_by_rid(m_call.table, *rid, *kind);
    }
    if (!value.is_object())
        return make_error("an item is [rid, kind] or the options of a new item, not " + ipc::describe_unexpected_value(value));
    ItemKind kind = implied_kind(value);
    if (auto named = value.find("kind"); named != value.end() && !named->is_null()) {
        auto name = ipc::string_value(*named);
        if (!name)
            return make_error("kind: " + name.error());
        auto parsed = kind_from_name(*name);
        if (!parsed)
            return make_error(std::move(parsed.error()));
        kind = *parsed;
    }
    std::optional<std::uint32_t> handler;
    if (auto found = value.find("handler"); found != value.end() && !found->is_null()) {
        auto number = ipc::u32_value(*found);
        if (!number)
            return make_error("handler: " + number.error());
        handler = *number;
    }
    return build(kind, &value, handler, depth);
}

Result<std::vector<NodePtr>> TreeBuilder::elements(Json& list, unsigned depth)
{
    if (!list.is_array())
        return make_error("invalid type: " + ipc::describe_unexpected_value(list) + ", expected a sequence");
    std::vector<NodePtr> nodes;
    nodes.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto node = element(list[i], depth);
        if (!node)
            return make_error("item " + std::to_string(i) + ": " + node.error());
        nodes.push_back(std::move(*node));
    }
    return nodes;
}

Result<NodePtr> TreeBuilder::build(ItemKind kind, Json* options, std::optional<std::uint32_t> handler, unsigned depth)
{
    if (depth > MAX_NESTING)
        return make_error("items are nested more than " + std::to_string(MAX_NESTING) + " deep");
    if (options && !options->is_object())
        return make_error("invalid type: " + ipc::describe_unexpected_value(*options) + ", expected a map");
    std::string id;
    if (options) {
        if (auto given = options->find("id"); given != options->end() && !given->is_null()) {
            auto text = ipc::string_value(*given);
            if (!text)
                return make_error("id: " + text.error());
            id = std::move(*text);
        }
    }
    if (id.empty())
        id = std::to_string(m_call.state.next_id++);
    auto node = std::make_shared<MenuNode>(kind, std::move(id), m_call.state.deps.display);
    if (handler)
        node->set_handler(Channel { m_call.invocation.caller, *handler });
    bool has_item = false;
    if (options) {
        for (auto& [key, value] : options->items()) {
            if (value.is_null() || key == "id" || (depth > 0 && (key == "kind" || key == "handler")))
                continue;
            if (auto applied = apply_option(*node, key, value, depth); !applied)
                return make_error(std::move(applied.error()));
            has_item = has_item || key == "item";
        }
    }
    if (kind == ItemKind::Predefined && !has_item)
        return make_error("a Predefined item needs the option item, the name of the item");
    return node;
}

Result<void> TreeBuilder::apply_option(MenuNode& node, const std::string& key, Json& value, unsigned depth)
{
    static const std::map<std::string_view, Property> OPTIONS {
        { "text", Property::Text },
        { "enabled", Property::Enabled },
        { "checked", Property::Checked },
        { "accelerator", Property::Accelerator },
        { "icon", Property::Icon },
        { "item", Property::Predefined },
        { "items", Property::Items },
    };
    auto found = OPTIONS.find(key);
    if (found == OPTIONS.end())
        return make_error("unknown menu option " + key);
    Property property = found->second;
    if (!has_property(node.item_kind(), property))
        return make_error(key + ": a " + std::string(node.kind()) + " has no " + std::string(property_text(property)));
    auto fail = [&](const std::string& why) -> Result<void> { return make_error(key + ": " + why); };
    switch (property) {
    case Property::Text: {
        auto text = ipc::string_value(value);
        if (!text)
            return fail(text.error());
        node.set_text(std::move(*text));
        return {};
    }
    case Property::Enabled:
    case Property::Checked: {
        auto flag = ipc::bool_value(value);
        if (!flag)
            return fail(flag.error());
        property == Property::Enabled ? node.set_enabled(*flag) : node.set_checked(*flag);
        return {};
    }
    case Property::Accelerator: {
        auto text = ipc::string_value(value);
        if (!text)
            return fail(text.error());
        auto accelerator = parse_accelerator(*text);
        if (!accelerator)
            return make_error(std::move(accelerator.error()));
        node.set_accelerator(std::move(*accelerator));
        return {};
    }
    case Property::Icon: {
        auto image = image_value(m_call.table, value);
        if (!image)
            return fail(image.error());
        node.set_icon(std::move(*image));
        return {};
    }
    case Property::Predefined: {
        auto name = ipc::string_value(value);
        if (!name)
            return fail(name.error());
        auto item = predefined_from_name(*name);
        if (!item)
            return make_error(std::move(item.error()));
        node.set_predefined(*item);
        return {};
    }
    case Property::Items: {
        auto items = elements(value, depth + 1);
        if (!items)
            return fail(items.error());
        for (auto& item : *items) {
            if (auto inserted = node.insert(node.items().size(), std::move(item)); !inserted)
                return fail(inserted.error());
        }
        return {};
    }
    }
    return {};
}

Result<Json> new_item(const Call& call)
{
    auto kind = read_kind(call.command, "kind", call.invocation);
    if (!kind)
        return make_error(std::move(kind.error()));
    auto options = ipc::find_optional_argument(call.command, "options", call.invocation);
    if (!options)
        return make_error(std::move(options.error()));
    auto handler = ipc::read_optional_u32_argument(call.command, "handler", call.invocation);
    if (!handler)
        return make_error(std::move(handler.error()));
    TreeBuilder builder(call);
    auto node = builder.build(*kind, *options, *handler, 0);
    if (!node)
        return make_error(ipc::argument_error(call.command, "options", node.error()));
    builder.register_fresh(*node);
    return rid_and_id(**node);
}

// Inserts new and existing items at `position` of the menu, all or none.
Result<Json> insert_items(const Call& call, const NodePtr& menu, std::optional<std::size_t> position)
{
    auto list = ipc::find_argument(call.command, "items", call.invocation);
    if (!list)
        return make_error(std::move(list.error()));
    std::size_t at = position.value_or(menu->items().size());
    if (at > menu->items().size())
        return make_error(ipc::argument_error(call.command, "position",
            "position " + std::to_string(at) + " is past the end of the menu's " + std::to_string(menu->items().size())
                + (menu->items().size() == 1 ? " item" : " items")));
    TreeBuilder builder(call);
    auto items = builder.elements(**list, 1);
    if (!items)
        return make_error(ipc::argument_error(call.command, "items", items.error()));
    for (const auto& item : *items) {
        if (item->item_kind() == ItemKind::Menu)
            return make_error("a Menu cannot be an item of another menu; make it a Submenu");
        if (item == menu || item->contains(*menu))
            return make_error("the submenu " + std::to_string(item->rid()) + " cannot be put inside itself");
    }
    for (auto& item : *items) {
        builder.register_fresh(item);
        if (auto inserted = menu->insert(at++, std::move(item)); !inserted)
            return make_error(std::move(inserted.error()));
    }
    return Json();
}

Result<Json> append(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    return insert_items(call, *menu, std::nullopt);
}

Result<Json> prepend(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    return insert_items(call, *menu, 0);
}

Result<Json> insert(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    auto position = ipc::read_u32_argument(call.command, "position", call.invocation);
    if (!position)
        return make_error(std::move(position.error()));
    return insert_items(call, *menu, *position);
}

Result<Json> remove(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    auto item = ipc::find_argument(call.command, "item", call.invocation);
    if (!item)
        return make_error(std::move(item.error()));
    if (!(*item)->is_array() || (*item)->size() != 2)
        return make_error(ipc::argument_error(call.command, "item",
            "expected [rid, kind], not " + ipc::describe_unexpected_value(**item)));
    TreeBuilder builder(call);
    auto node = builder.element(**item, 1);
    if (!node)
        return make_error(ipc::argument_error(call.command, "item", node.error()));
    if (!(*menu)->remove(**node))
        return make_error("the item " + std::to_string((*node)->rid()) + " is not in the menu " + std::to_string((*menu)->rid()));
    return Json();
}

Result<Json> remove_at(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    auto position = ipc::read_u32_argument(call.command, "position", call.invocation);
    if (!position)
        return make_error(std::move(position.error()));
    NodePtr removed = (*menu)->remove_at(*position);
    return removed ? entry(*removed) : Json();
}

Result<Json> items(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    Json list = Json::array();
    for (const auto& item : (*menu)->items())
        list.push_back(entry(*item));
    return list;
}

Result<Json> get(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    auto id = ipc::read_string_argument(call.command, "id", call.invocation);
    if (!id)
        return make_error(std::move(id.error()));
    NodePtr found = (*menu)->find(*id);
    return found ? entry(*found) : Json();
}

Result<Json> text(const Call& call)
{
    auto node = read_target_with(call, Property::Text);
    if (!node)
        return make_error(std::move(node.error()));
    return (*node)->text();
}

Result<Json> set_text(const Call& call)
{
    auto node = read_target_with(call, Property::Text);
    if (!node)
        return make_error(std::move(node.error()));
    auto value = ipc::read_string_argument(call.command, "text", call.invocation);
    if (!value)
        return make_error(std::move(value.error()));
    (*node)->set_text(std::move(*value));
    return Json();
}

Result<Json> is_enabled(const Call& call)
{
    auto node = read_target_with(call, Property::Enabled);
    if (!node)
        return make_error(std::move(node.error()));
    return (*node)->enabled();
}

Result<Json> set_enabled(const Call& call)
{
    auto node = read_target_with(call, Property::Enabled);
    if (!node)
        return make_error(std::move(node.error()));
    auto value = ipc::read_bool_argument(call.command, "enabled", call.invocation);
    if (!value)
        return make_error(std::move(value.error()));
    (*node)->set_enabled(*value);
    return Json();
}

Result<Json> is_checked(const Call& call)
{
    auto node = read_target_with(call, Property::Checked);
    if (!node)
        return make_error(std::move(node.error()));
    return (*node)->checked();
}

Result<Json> set_checked(const Call& call)
{
    auto node = read_target_with(call, Property::Checked);
    if (!node)
        return make_error(std::move(node.error()));
    auto value = ipc::read_bool_argument(call.command, "checked", call.invocation);
    if (!value)
        return make_error(std::move(value.error()));
    (*node)->set_checked(*value);
    return Json();
}

// {accelerator}: a text that parses, or null to take it away.
Result<Json> set_accelerator(const Call& call)
{
    auto node = read_target_with(call, Property::Accelerator);
    if (!node)
        return make_error(std::move(node.error()));
    auto value = ipc::read_optional_string_argument(call.command, "accelerator", call.invocation);
    if (!value)
        return make_error(std::move(value.error()));
    std::optional<Accelerator> accelerator;
    if (*value) {
        auto parsed = parse_accelerator(**value);
        if (!parsed)
            return make_error(ipc::argument_error(call.command, "accelerator", parsed.error()));
        accelerator = std::move(*parsed);
    }
    (*node)->set_accelerator(std::move(accelerator));
    return Json();
}

// {icon}: an image's rid, or null to take it away.
Result<Json> set_icon(const Call& call)
{
    auto node = read_target_with(call, Property::Icon);
    if (!node)
        return make_error(std::move(node.error()));
    auto icon = ipc::find_optional_argument(call.command, "icon", call.invocation);
    if (!icon)
        return make_error(std::move(icon.error()));
    std::shared_ptr<const Image> image;
    if (*icon) {
        auto found = image_value(call.table, **icon);
        if (!found)
            return make_error(ipc::argument_error(call.command, "icon", found.error()));
        image = std::move(*found);
    }
    (*node)->set_icon(std::move(image));
    return Json();
}

// The application's submenu with about and quit, the edit submenu with the
// clipboard items, the window submenu.
Result<Json> create_default(const Call& call)
{
    using P = PredefinedItem;
    TreeBuilder builder(call);
    auto submenu = [&](std::string text, std::initializer_list<P> items) {
        Json options { { "text", std::move(text) }, { "items", Json::array() } };
        for (P item : items)
            options["items"].push_back(Json { { "item", predefined_name(item) } });
        return options;
    };
    Json options { { "items",
        Json::array({
            submenu(call.state.deps.app_name.empty() ? "Application" : call.state.deps.app_name,
                { P::About, P::Separator, P::Hide, P::HideOthers, P::ShowAll, P::Separator, P::Quit }),
            submenu("Edit", { P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::SelectAll }),
            submenu("Window", { P::Minimize, P::Maximize, P::Separator, P::CloseWindow }),
        }) } };
    auto menu = builder.build(ItemKind::Menu, &options, std::nullopt, 0);
    if (!menu)
        return make_error(std::move(menu.error()));
    builder.register_fresh(*menu);
    return rid_and_id(**menu);
}

Result<NodePtr> read_menu(const Call& call)
{
    auto rid = ipc::read_u32_argument(call.command, "rid", call.invocation);
    if (!rid)
        return make_error(std::move(rid.error()));
    return node_by_rid(call.table, *rid, ItemKind::Menu);
}

Json previous(const std::weak_ptr<MenuNode>& menu)
{
    NodePtr shown = menu.lock();
    return shown ? rid_and_id(*shown) : Json();
}

Result<Json> set_as_window_menu(const Call& call)
{
    auto menu = read_menu(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    auto window = ipc::read_optional_string_argument(call.command, "window", call.invocation);
    if (!window)
        return make_error(std::move(window.error()));
    std::string label = window->value_or(call.invocation.caller.window_label);
    if (auto shown = call.state.deps.display->set_window_menu(label, *menu); !shown)
        return make_error(std::move(shown.error()));
    std::weak_ptr<MenuNode>& slot = call.state.window_menus[label];
    Json answer = previous(slot);
    slot = *menu;
    return answer;
}

Result<Json> set_as_app_menu(const Call& call)
{
    auto menu = read_menu(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    for (const std::string& label : call.state.deps.display->window_labels()) {
        if (call.state.deps.display->set_window_menu(label, *menu))
            call.state.window_menus[label] = *menu;
    }
    Json answer = previous(call.state.app_menu);
    call.state.app_menu = *menu;
    return answer;
}

// The other platform's application menu has a help and a windows submenu;
// here there is none: the submenu is checked, nothing changes.
Result<Json> set_as_nsapp_submenu(const Call& call)
{
    auto rid = ipc::read_u32_argument(call.command, "rid", call.invocation);
    if (!rid)
        return make_error(std::move(rid.error()));
    auto submenu = node_by_rid(call.table, *rid, ItemKind::Submenu);
    if (!submenu)
        return make_error(std::move(submenu.error()));
    return Json();
}

Result<std::optional<MenuPosition>> read_position(const Call& call)
{
    auto at = ipc::find_optional_argument(call.command, "at", call.invocation);
    if (!at)
        return make_error(std::move(at.error()));
    if (!*at)
        return std::optional<MenuPosition>();
    if (!(*at)->is_object())
        return make_error(ipc::argument_error(call.command, "at",
            "invalid type: " + ipc::describe_unexpected_value(**at) + ", expected a map {x, y}"));
    MenuPosition position;
    for (auto [name, slot] : { std::pair { "x", &position.x }, std::pair { "y", &position.y } }) {
        auto member = (*at)->find(name);
        if (member == (*at)->end())
            return make_error(ipc::argument_error(call.command, "at", std::string("missing ") + name));
        auto number = ipc::f64_value(*member);
        if (!number)
            return make_error(ipc::argument_error(call.command, "at", std::string(name) + ": " + number.error()));
        *slot = *number;
    }
    return std::optional<MenuPosition>(position);
}

Result<Json> popup(const Call& call)
{
    auto menu = read_container(call);
    if (!menu)
        return make_error(std::move(menu.error()));
    auto window = ipc::read_optional_string_argument(call.command, "window", call.invocation);
    if (!window)
        return make_error(std::move(window.error()));
    auto at = read_position(call);
    if (!at)
        return make_error(std::move(at.error()));
    std::string label = window->value_or(call.invocation.caller.window_label);
    if (auto shown = call.state.deps.display->popup(label, *menu, *at); !shown)
        return make_error(std::move(shown.error()));
    return Json();
}

using CommandBody = Result<Json> (*)(const Call&);

ipc::PluginCommand command(std::shared_ptr<MenuState> state, std::string name, CommandBody body)
{
    return [state = std::move(state), name = std::move(name), body](ipc::Invocation& invocation) {
        Call call { *state, invocation, name, state->deps.resources->table_for(invocation.caller) };
        answer(invocation, body(call));
    };
}

} // namespace

void register_menu_plugin(ipc::PluginRouter& router, MenuPluginDeps deps)
{
    auto state = std::make_shared<MenuState>(MenuState { std::move(deps), {}, {}, 1 });
    std::weak_ptr<ChannelHub> channels = state->deps.channels;
    state->deps.display->set_activated([channels](const MenuNode& item) {
        auto hub = channels.lock();
        if (hub && item.handler())
            hub->send(*item.handler(), Json(item.id()).dump(-1, ' ', false, Json::error_handler_t::replace));
    });
    const std::pair<const char*, CommandBody> COMMANDS[] = {
        { "new", new_item },
        { "append", append },
        { "prepend", prepend },
        { "insert", insert },
        { "remove", remove },
        { "remove_at", remove_at },
        { "items", items },
        { "get", get },
        { "text", text },
        { "set_text", set_text },
        { "is_enabled", is_enabled },
        { "set_enabled", set_enabled },
        { "is_checked", is_checked },
        { "set_checked", set_checked },
        { "set_accelerator", set_accelerator },
        { "set_icon", set_icon },
        { "create_default", create_default },
        { "set_as_window_menu", set_as_window_menu },
        { "set_as_app_menu", set_as_app_menu },
        { "set_as_help_menu_for_nsapp", set_as_nsapp_submenu },
        { "set_as_windows_menu_for_nsapp", set_as_nsapp_submenu },
        { "popup", popup },
    };
    std::map<std::string, ipc::PluginCommand, std::less<>> commands;
    for (const auto& [name, body] : COMMANDS)
        commands.emplace(name, command(state, name, body));
    router.register_plugin("menu", std::move(commands));
}

} // namespace orv::plugins
