#include "framework/plugins/event/event_target.hpp"

#include "framework/ipc/arguments.hpp"

#include <array>
#include <utility>

namespace orv::plugins {

namespace {

using Kind = EventTarget::Kind;

struct KindName {
    Kind kind;
    std::string_view name;
    bool has_label;
};

constexpr std::array KINDS {
    KindName { Kind::Any, "Any", false },
    KindName { Kind::AnyLabel, "AnyLabel", true },
    KindName { Kind::App, "App", false },
    KindName { Kind::Window, "Window", true },
    KindName { Kind::Webview, "Webview", true },
    KindName { Kind::WebviewWindow, "WebviewWindow", true },
};

bool has_label(Kind kind) { return kind != Kind::Any && kind != Kind::App; }

bool is_window(Kind kind) { return kind == Kind::Window || kind == Kind::WebviewWindow; }
bool is_webview(Kind kind) { return kind == Kind::Webview || kind == Kind::WebviewWindow; }

bool is_event_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':'
        || c == '_';
}

} // namespace

bool target_matches(const EventTarget& listener, const EventTarget& sent_to)
{
    if (listener.kind == Kind::Any || sent_to.kind == Kind::Any)
        return true;
    if (listener.kind == Kind::App || sent_to.kind == Kind::App)
        return listener.kind == sent_to.kind;
    if (listener.label != sent_to.label)
        return false;
    if (listener.kind == Kind::AnyLabel || sent_to.kind == Kind::AnyLabel)
        return true;
    return (is_window(listener.kind) && is_window(sent_to.kind)) || (is_webview(listener.kind) && is_webview(sent_to.kind));
}

Result<EventTarget> event_target_from_json(const nlohmann::json& value)
{
    if (!value.is_object())
        return make_error("invalid type: " + ipc::describe_unexpected_value(value) + ", expected a map");
    auto kind_member = value.find("kind");
    if (kind_member == value.end())
        return make_error("missing field `kind`");
    auto* kind_name = kind_member->get_ptr<const nlohmann::json::string_t*>();
    if (!kind_name)
        return make_error("invalid type: " + ipc::describe_unexpected_value(*kind_member) + ", expected a string");
    const KindName* found = nullptr;
    for (const auto& k : KINDS) {
        if (k.name == *kind_name)
            found = &k;
    }
    if (!found)
        return make_error("unknown variant `" + *kind_name
            + "`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`");
    EventTarget target { found->kind, {} };
    if (!has_label(found->kind))
        return target;
    auto label = value.find("label");
    if (label == value.end())
        return make_error("missing field `label`");
    auto* text = label->get_ptr<const nlohmann::json::string_t*>();
    if (!text)
        return make_error("invalid type: " + ipc::describe_unexpected_value(*label) + ", expected a string");
    target.label = *text;
    return target;
}

Result<void> check_event_name(std::string_view name)
{
    bool valid = !name.empty();
    for (char c : name)
        valid = valid && is_event_name_char(c);
    if (valid)
        return {};
    return make_error("invalid event name `" + std::string(name)
        + "`: an event name is not empty and holds only letters (a-z, A-Z), digits (0-9), `-`, `/`, `:` and `_`");
}

} // namespace orv::plugins
