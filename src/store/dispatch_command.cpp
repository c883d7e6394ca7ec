#include "src/store/dispatch_command.hpp"

#include "framework/ipc/arguments.hpp"
#include "src/store/store_commands.hpp"

#include <optional>
#include <string_view>
#include <utility>

namespace orv::store {

namespace {

enum class StoreCommand { Load, Save, Persist, List, LocalDataDir };

constexpr std::string_view LOAD = "load_shop_db";
constexpr std::string_view SAVE = "save_shop_db";
constexpr std::string_view PERSIST = "persist_shop_db";
constexpr std::string_view LIST = "list_shop_orgs";
constexpr std::string_view LOCAL_DATA_DIR = "local_data_dir";

// Exact bytes only; the length picks the one or two names worth comparing.
std::optional<StoreCommand> match_command(std::string_view name)
{
    switch (name.size()) {
    case LOAD.size():
        if (name == LOAD)
            return StoreCommand::Load;
        if (name == SAVE)
            return StoreCommand::Save;
        break;
    case LIST.size():
        if (name == LIST)
            return StoreCommand::List;
        if (name == LOCAL_DATA_DIR)
            return StoreCommand::LocalDataDir;
        break;
    case PERSIST.size():
        if (name == PERSIST)
            return StoreCommand::Persist;
        break;
    default:
        break;
    }
    return std::nullopt;
}

static_assert(LOAD.size() == SAVE.size() && LIST.size() == LOCAL_DATA_DIR.size());

CommandAnswer run_with_org_id(std::string_view command, ipc::Invocation& invocation, CommandAnswer (*body)(std::string_view))
{
    auto org_id = ipc::read_string_argument(command, "orgId", invocation);
    if (!org_id)
        return make_error(std::move(org_id.error()));
    return body(*org_id);
}

CommandAnswer run_save(ipc::Invocation& invocation)
{
    auto org_id = ipc::read_string_argument(SAVE, "orgId", invocation);
    if (!org_id)
        return make_error(std::move(org_id.error()));
    auto data = ipc::read_string_argument(SAVE, "dataBase64", invocation);
    if (!data)
        return make_error(std::move(data.error()));
    // The arguments are ours now: drop what is left of the payload before
    // the snapshot is decoded and protected.
    invocation.payload = nlohmann::json();
    return save_shop_db(*org_id, std::move(*data));
}

CommandAnswer run(StoreCommand command, ipc::Invocation& invocation)
{
    switch (command) {
    case StoreCommand::Load:
        return run_with_org_id(LOAD, invocation, load_shop_db);
    case StoreCommand::Save:
        return run_save(invocation);
    case StoreCommand::Persist:
        return run_with_org_id(PERSIST, invocation, persist_shop_db);
    case StoreCommand::List:
        return list_shop_orgs();
    case StoreCommand::LocalDataDir:
        return local_data_dir();
    }
    std::unreachable();
}

} // namespace

bool dispatch_command(ipc::Invocation& invocation) noexcept
{
    auto command = match_command(invocation.command);
    if (!command)
        return false;
    CommandAnswer answer = run(*command, invocation);
    if (answer)
        invocation.resolver.resolve(std::move(*answer));
    else
        invocation.resolver.reject(std::move(answer.error()));
    invocation.payload = nlohmann::json();
    return true;
}

} // namespace orv::store
