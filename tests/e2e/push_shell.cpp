// The shell as the push tests run it: the shipping start-up, plus commands of
// its own that push to the calling document through the framework's way
// back. Built only with the tests; the shipping program has none of them.
//   test_push {callback, count, size}  pushes {n, text} count times, text of
//                                      `size` x's; answers the document id
//   test_push_later {callback}         keeps the caller; answers its id
//   test_push_kept {}                  pushes {late: true} to the kept caller
//   test_documents_gone {}             the ids of documents reported gone
//   test_channel {channel, sizes}      sends {n, text} through the page's
//                                      channel for each size, text being
//                                      `size` copies of the letter n % 26;
//                                      answers the document id
//   test_channel_elsewhere {channel}   parks a large message for another
//                                      webview and one for another
//                                      document, both announced on the
//                                      caller's channel; answers null
//   test_channel_parked {}             how many messages are parked
#include "framework/app/app.hpp"
#include "framework/host/panic.hpp"
#include "src/store/dispatch_command.hpp"
#include "tests/support/shell_with_commands.hpp"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

using orv::ipc::Invocation;

constexpr const char* COMMANDS[] = { "test_push", "test_push_later", "test_push_kept", "test_documents_gone",
    "test_channel", "test_channel_elsewhere", "test_channel_parked" };

std::optional<orv::ipc::DocumentRef> kept;
std::uint32_t kept_callback = 0;
std::vector<std::uint64_t> gone_ids;
std::shared_ptr<orv::plugins::ChannelHub> channels;

std::uint64_t number_argument(const Invocation& call, const char* key)
{
    const auto* json = std::get_if<nlohmann::json>(&call.payload);
    if (!json || !json->is_object() || !json->contains(key) || !(*json)[key].is_number_unsigned())
        return 0;
    return (*json)[key].get<std::uint64_t>();
}

std::string channel_message(std::uint64_t n, std::size_t size)
{
    return nlohmann::json { { "n", n }, { "text", std::string(size, static_cast<char>('a' + n % 26)) } }.dump();
}

void send_through_channel(Invocation& call)
{
    orv::plugins::Channel channel { call.caller, static_cast<std::uint32_t>(number_argument(call, "channel")) };
    const auto* json = std::get_if<nlohmann::json>(&call.payload);
    if (!json || !json->is_object() || !json->contains("sizes") || !(*json)["sizes"].is_array()) {
        call.resolver.reject("test_channel takes an array `sizes`");
        return;
    }
    std::uint64_t n = 0;
    for (const auto& size : (*json)["sizes"]) {
        if (!size.is_number_unsigned()) {
            call.resolver.reject("test_channel takes sizes that are numbers");
            return;
        }
        channels->send(channel, channel_message(n++, size.get<std::size_t>()));
    }
    call.resolver.resolve_json(std::to_string(call.caller.document_id));
}

// What a second webview, or a later document of this one, would have had
// parked; the announcements come to the caller, whose fetches must fail.
void park_elsewhere(Invocation& call)
{
    auto callback = static_cast<std::uint32_t>(number_argument(call, "channel"));
    orv::ipc::DocumentRef other_webview = call.caller;
    other_webview.webview_label = "elsewhere";
    orv::ipc::DocumentRef other_document = call.caller;
    other_document.document_id = std::numeric_limits<std::uint64_t>::max();
    std::string large = channel_message(0, orv::plugins::ChannelHub::DEFAULT_INLINE_LIMIT * 2);
    channels->send({ other_webview, callback }, large);
    channels->send({ other_document, callback }, large);
    call.resolver.resolve_json("null");
}

bool test_dispatch(Invocation& call)
{
    const std::string& command = call.command;
    if (command == "test_push") {
        auto callback = static_cast<std::uint32_t>(number_argument(call, "callback"));
        std::uint64_t count = number_argument(call, "count");
        std::string text(number_argument(call, "size"), 'x');
        for (std::uint64_t n = 0; n < count; ++n)
            call.caller.push->push(callback, nlohmann::json { { "n", n }, { "text", text } }.dump());
        call.resolver.resolve_json(std::to_string(call.caller.document_id));
    } else if (command == "test_push_later") {
        kept = call.caller;
        kept_callback = static_cast<std::uint32_t>(number_argument(call, "callback"));
        call.resolver.resolve_json(std::to_string(call.caller.document_id));
    } else if (command == "test_push_kept") {
        if (kept)
            kept->push->push(kept_callback, R"({"late":true})");
        call.resolver.resolve_json("null");
    } else if (command == "test_documents_gone") {
        call.resolver.resolve_json(nlohmann::json(gone_ids).dump());
    } else if (command == "test_channel") {
        send_through_channel(call);
    } else if (command == "test_channel_elsewhere") {
        park_elsewhere(call);
    } else if (command == "test_channel_parked") {
        call.resolver.resolve_json(std::to_string(channels->parked_count()));
    } else {
        return orv::store::dispatch_command(call);
    }
    return true;
}

void test_main()
{
    auto builder = orv::app::AppBuilder::default_builder();
    channels = builder.channels();
    builder.invoke_handler(test_dispatch);
    builder.on_document_gone([](const orv::ipc::DocumentRef& gone) { gone_ids.push_back(gone.document_id); });
    orv::support::run_with_commands(std::move(builder), COMMANDS);
}

} // namespace

int main()
{
    return orv::rt::start(test_main);
}
