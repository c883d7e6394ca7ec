#pragma once

// Channels: native code streams messages to a page through a callback the
// page registered (the channel). Every message is a JSON value; on the
// channel's callback the page receives, in order, one of
//   {"index": N, "message": VALUE}   the message itself, when it is small;
//   {"index": N, "fetch": ID}        a large message, parked: the page takes
//                                    it with the channel-data fetch command
//                                    {"id": ID}, whose answer is VALUE.
// N counts the channel's messages from 0, so the page can hand them on in
// the order they were sent even when a parked one is taken later. A parked
// message is taken once, only by the document it was sent to, and is
// dropped with that document.
//
// All of it runs on the main thread.

#include "base/result.hpp"
#include "framework/ipc/document.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace orv::plugins {

// A page's channel, as a command received it: the calling document and the
// callback number the page passed.
struct Channel {
    ipc::DocumentRef document;
    std::uint32_t callback { 0 };
};

class ChannelHub {
public:
    // Messages whose JSON text is longer than this are parked.
    static constexpr std::size_t DEFAULT_INLINE_LIMIT = 64 * 1024;

    explicit ChannelHub(std::size_t inline_limit = DEFAULT_INLINE_LIMIT) : m_inline_limit(inline_limit) { }

    // Sends one message, `message_json` being compact JSON text. A channel
    // whose document has no way back gets nothing.
    void send(const Channel& channel, std::string message_json);

    // The parked message `id` as JSON text, taken out: only an id parked for
    // the caller's webview and document; any other is an error naming it.
    Result<std::string> take(const ipc::DocumentRef& caller, std::uint64_t id);

    // The document went away: its parked messages and its channels' counts
    // are dropped.
    void forget_document(std::uint64_t document_id);

    [[nodiscard]] std::size_t parked_count() const { return m_parked.size(); }

private:
    struct Parked {
        std::string webview_label;
        std::uint64_t document_id;
        std::string json;
    };
    // A channel: webview label, document id, callback.
    using ChannelKey = std::tuple<std::string, std::uint64_t, std::uint32_t>;

    std::size_t m_inline_limit;
    std::map<std::uint64_t, Parked> m_parked;
    std::map<ChannelKey, std::uint64_t> m_next_index;
    std::uint64_t m_next_id { 1 };
};

} // namespace orv::plugins
