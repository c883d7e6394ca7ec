#pragma once

// Objects that pages hold by number (images, menus): each webview has a table
// of them. Ids are numbered per webview from 1 and never reused in a run,
// not even after the table is emptied. A table holds the resources of its
// webview's current document only: it is emptied when that document goes
// away, or when a call comes from the webview's next document.

#include "base/result.hpp"
#include "framework/ipc/document.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace orv::plugins {

using ResourceId = std::uint32_t;

// A kind of resource names itself in errors; a resource type T also has
// `static constexpr std::string_view KIND`, the same text.
class Resource {
public:
    virtual ~Resource() = default;
    [[nodiscard]] virtual std::string_view kind() const = 0;
};

// The id names a resource of kind `kind` where one of kind `wanted` is needed.
[[nodiscard]] std::string resource_kind_error(ResourceId rid, std::string_view kind, std::string_view wanted);

class ResourceTable {
public:
    ResourceId add(std::shared_ptr<Resource> resource);

    // The resource `rid` as a T; an id that is not in the table, or whose
    // resource is of another kind, is an error naming the id.
    template <class T>
    [[nodiscard]] Result<std::shared_ptr<T>> get(ResourceId rid) const
    {
        auto found = get_any(rid);
        if (!found)
            return make_error(std::move(found.error()));
        if (auto typed = std::dynamic_pointer_cast<T>(*found))
            return typed;
        return make_error(resource_kind_error(rid, (*found)->kind(), T::KIND));
    }

    [[nodiscard]] Result<std::shared_ptr<Resource>> get_any(ResourceId rid) const;

    // Drops the resource from the table (it lives on while others hold it).
    Result<void> close(ResourceId rid);

    void clear() { m_resources.clear(); }
    [[nodiscard]] std::size_t size() const { return m_resources.size(); }

private:
    std::map<ResourceId, std::shared_ptr<Resource>> m_resources;
    ResourceId m_next_id { 1 };
};

// The tables of all webviews, by webview label.
class WebviewResources {
public:
    // The table of the caller's webview, emptied first when the caller is
    // another document than the one the table was holding resources for.
    ResourceTable& table_for(const ipc::DocumentRef& caller);

    // The document went away: the table that holds its resources is emptied.
    void forget_document(std::uint64_t document_id);

private:
    struct Entry {
        std::uint64_t document_id;
        ResourceTable table;
    };
    std::map<std::string, Entry, std::less<>> m_webviews;
};

// Errors that every command taking an id uses.
[[nodiscard]] std::string resource_not_found_error(ResourceId rid);

} // namespace orv::plugins
