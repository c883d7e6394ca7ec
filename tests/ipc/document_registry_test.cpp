#include "framework/ipc/bridge.hpp"
#include "framework/ipc/document_registry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::ipc {
namespace {

struct Sent {
    std::uint64_t nonce;
    std::uint32_t callback;
    std::string json;
    bool operator==(const Sent&) const = default;
};

struct Fixture {
    std::vector<Sent> sent;
    std::vector<std::uint64_t> gone;
    DocumentRegistry registry { "main", "main",
        [this](std::uint64_t nonce, std::uint32_t callback, std::string json) {
            sent.push_back({ nonce, callback, std::move(json) });
        },
        [this](const DocumentRef& ref) { gone.push_back(ref.document_id); } };
};

TEST(DocumentRegistry, GivesEachDocumentItsOwnIdAndAWayBackToItAlone)
{
    Fixture f;
    DocumentRef a = f.registry.caller(0xA);
    DocumentRef a_again = f.registry.caller(0xA);
    EXPECT_EQ(a.window_label, "main");
    EXPECT_NE(a.document_id, 0u);
    EXPECT_EQ(a_again.document_id, a.document_id);
    a.push->push(1, "[1]");
    a_again.push->push(1, "[2]");
    EXPECT_EQ(f.sent, (std::vector<Sent> { { 0xA, 1, "[1]" }, { 0xA, 1, "[2]" } }));
    EXPECT_TRUE(f.gone.empty());

    // A call of a new document: the old one has gone, once.
    DocumentRef b = f.registry.caller(0xB);
    EXPECT_NE(b.document_id, a.document_id);
    EXPECT_EQ(f.gone, std::vector<std::uint64_t> { a.document_id });
    a.push->push(1, "[3]");
    b.push->push(2, "[4]");
    EXPECT_EQ(f.sent.back(), (Sent { 0xB, 2, "[4]" }));
    EXPECT_EQ(f.sent.size(), 3u);

    // A late call of the gone document keeps its id and cannot push.
    DocumentRef late = f.registry.caller(0xA);
    EXPECT_EQ(late.document_id, a.document_id);
    late.push->push(1, "[5]");
    EXPECT_EQ(f.sent.size(), 3u);
    EXPECT_EQ(f.gone.size(), 1u);
}

TEST(DocumentRegistry, ANavigationOrALostWebProcessEndsTheCurrentDocument)
{
    Fixture f;
    f.registry.current_gone(); // none yet: nothing to say
    EXPECT_TRUE(f.gone.empty());
    DocumentRef a = f.registry.caller(7);
    f.registry.current_gone();
    f.registry.current_gone();
    EXPECT_EQ(f.gone, std::vector<std::uint64_t> { a.document_id });
    a.push->push(1, "null");
    EXPECT_TRUE(f.sent.empty());

    // The same nonce after it went stays gone; a new one is a new document
    // whose id was never given before.
    EXPECT_EQ(f.registry.caller(7).document_id, a.document_id);
    DocumentRef b = f.registry.caller(8);
    EXPECT_GT(b.document_id, a.document_id);
    EXPECT_EQ(f.gone.size(), 1u);
}

TEST(DocumentRegistry, PushesOutliveTheRegistryHarmlessly)
{
    std::shared_ptr<PagePush> push;
    int sent = 0;
    {
        DocumentRegistry registry { "main", "main", [&](std::uint64_t, std::uint32_t, std::string) { ++sent; }, {} };
        push = registry.caller(3).push;
    }
    push->push(1, "null");
    EXPECT_EQ(sent, 0);
}

TEST(DocumentRegistry, BridgeTellsThePluginsObserversWhenADocumentHasGone)
{
    PluginRouter plugins = core_plugins();
    std::vector<std::string> heard;
    plugins.add_document_gone_observer([&](const DocumentRef& gone) { heard.push_back("first " + std::to_string(gone.document_id)); });
    plugins.add_document_gone_observer([&](const DocumentRef& gone) { heard.push_back("second " + std::to_string(gone.document_id)); });
    Bridge bridge { "key", {}, {}, std::move(plugins) };
    DocumentRegistry registry { "main", "main", {}, [&](const DocumentRef& gone) { bridge.document_gone(gone); } };
    std::uint64_t id = registry.caller(1).document_id;
    registry.caller(2);
    EXPECT_EQ(heard, (std::vector<std::string> { "first " + std::to_string(id), "second " + std::to_string(id) }));
}

} // namespace
} // namespace orv::ipc
