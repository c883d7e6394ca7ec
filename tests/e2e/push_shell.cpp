// The shell as the push tests run it: the shipping start-up, plus commands of
// its own that push to the calling document through the framework's way
// back. Built only with the tests; the shipping program has none of them.
//   test_push {callback, count, size}  pushes {n, text} count times, text of
//                                      `size` x's; answers the document id
//   test_push_later {callback}         keeps the caller; answers its id
//   test_push_kept {}                  pushes {late: true} to the kept caller
//   test_documents_gone {}             the ids of documents reported gone
#include "framework/acl/runtime_authority.hpp"
#include "framework/app/app.hpp"
#include "framework/host/panic.hpp"
#include "src/context.hpp"
#include "src/store/dispatch_command.hpp"

#include <optional>
#include <vector>

namespace {

using orv::ipc::Invocation;

constexpr const char* COMMANDS[] = { "test_push", "test_push_later", "test_push_kept", "test_documents_gone" };

std::optional<orv::ipc::DocumentRef> kept;
std::uint32_t kept_callback = 0;
std::vector<std::uint64_t> gone_ids;

std::uint64_t number_argument(const Invocation& call, const char* key)
{
    const auto* json = std::get_if<nlohmann::json>(&call.payload);
    if (!json || !json->is_object() || !json->contains(key) || !(*json)[key].is_number_unsigned())
        return 0;
    return (*json)[key].get<std::uint64_t>();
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
    } else {
        return orv::store::dispatch_command(call);
    }
    return true;
}

// The manifest's authority with the test commands granted as local_data_dir is.
void grant_test_commands(orv::app::AppManifest& manifest)
{
    const auto& authority = manifest.runtime_authority;
    orv::acl::ResolvedTable resolved;
    resolved.allowed = authority.allowed_commands();
    resolved.denied = authority.denied_commands();
    resolved.has_app_manifest = authority.has_app_manifest();
    for (const char* command : COMMANDS)
        resolved.allowed.insert_or_assign(command, resolved.allowed.at("local_data_dir"));
    manifest.runtime_authority = orv::acl::new_runtime_authority(authority.manifests(), std::move(resolved));
}

void test_main()
{
    auto builder = orv::app::AppBuilder::default_builder();
    builder.invoke_handler(test_dispatch);
    builder.on_document_gone([](const orv::ipc::DocumentRef& gone) { gone_ids.push_back(gone.document_id); });
    orv::app::AppManifest manifest = orv::build_context(orv::embedded_asset_table());
    grant_test_commands(manifest);
    auto application = std::move(builder).build(std::move(manifest));
    if (!application)
        orv::rt::panic("error while running the application: " + application.error());
    std::move(*application).run();
}

} // namespace

int main()
{
    return orv::rt::start(test_main);
}
