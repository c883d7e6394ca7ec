#include "framework/plugins/channel/channel_hub.hpp"

#include <utility>

namespace orv::plugins {

void ChannelHub::send(const Channel& channel, std::string message_json)
{
    const ipc::DocumentRef& to = channel.document;
    if (!to.push)
        return;
    std::uint64_t index = m_next_index[ChannelKey { to.webview_label, to.document_id, channel.callback }]++;
    std::string head = R"({"index":)" + std::to_string(index);
    if (message_json.size() <= m_inline_limit) {
        to.push->push(channel.callback, head + R"(,"message":)" + message_json + "}");
        return;
    }
    std::uint64_t id = m_next_id++;
    m_parked.emplace(id, Parked { to.webview_label, to.document_id, std::move(message_json) });
    to.push->push(channel.callback, head + R"(,"fetch":)" + std::to_string(id) + "}");
}

Result<std::string> ChannelHub::take(const ipc::DocumentRef& caller, std::uint64_t id)
{
    auto found = m_parked.find(id);
    // Another document's message is as unknown to the caller as one never
    // parked: the error does not tell them apart.
    if (found == m_parked.end() || found->second.webview_label != caller.webview_label
        || found->second.document_id != caller.document_id)
        return make_error("channel message " + std::to_string(id) + " not found");
    std::string json = std::move(found->second.json);
    m_parked.erase(found);
    return json;
}

void ChannelHub::forget_document(std::uint64_t document_id)
{
    std::erase_if(m_parked, [&](const auto& entry) { return entry.second.document_id == document_id; });
    std::erase_if(m_next_index, [&](const auto& entry) { return std::get<1>(entry.first) == document_id; });
}

} // namespace orv::plugins
