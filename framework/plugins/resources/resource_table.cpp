#include "framework/plugins/resources/resource_table.hpp"

namespace orv::plugins {

std::string resource_not_found_error(ResourceId rid) { return "resource id " + std::to_string(rid) + " not found"; }

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource)
{
    ResourceId rid = m_next_id++;
    m_resources.emplace(rid, std::move(resource));
    return rid;
}

Result<std::shared_ptr<Resource>> ResourceTable::get_any(ResourceId rid) const
{
    auto found = m_resources.find(rid);
    if (found == m_resources.end())
        return make_error(resource_not_found_error(rid));
    return found->second;
}

Result<void> ResourceTable::close(ResourceId rid)
{
    if (m_resources.erase(rid) == 0)
        return make_error(resource_not_found_error(rid));
    return {};
}

std::string resource_kind_error(ResourceId rid, std::string_view kind, std::string_view wanted)
{
    return "resource id " + std::to_string(rid) + " is of kind " + std::string(kind) + ", not " + std::string(wanted);
}

ResourceTable& WebviewResources::table_for(const ipc::DocumentRef& caller)
{
    auto [at, added] = m_webviews.try_emplace(caller.webview_label, Entry { caller.document_id, {} });
    Entry& entry = at->second;
    if (!added && entry.document_id != caller.document_id) {
        entry.table.clear();
        entry.document_id = caller.document_id;
    }
    return entry.table;
}

void WebviewResources::forget_document(std::uint64_t document_id)
{
    // The entry stays, with its next id: ids are never given twice.
    for (auto& [label, entry] : m_webviews) {
        if (entry.document_id == document_id)
            entry.table.clear();
    }
}

} // namespace orv::plugins
