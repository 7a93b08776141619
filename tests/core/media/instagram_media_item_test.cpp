// Attachment records as the settings carry them, and the item an upload's
// answer describes.
#include "core/media/instagram_media_item.h"

#include <gtest/gtest.h>

namespace orvanta {

TEST(InstagramMediaItemTest, ReadsAndWritesTheRecord)
{
    // Missing keys get defaults: the type becomes "file" and the address an empty string, while
    // the name stays unset.
    const InstagramMediaItem bare = InstagramMediaItem::fromJson(Json::object());
    EXPECT_EQ(bare.type, QStringLiteral("file"));
    EXPECT_TRUE(bare.url.isEmpty());
    EXPECT_FALSE(bare.filename);
    // Type and address are written even when they hold defaults; the file name is left out if
    // there is none.
    EXPECT_EQ(bare.toJson(), (Json{{"type", "file"}, {"url", ""}}));

    const InstagramMediaItem named = InstagramMediaItem::fromJson(Json{{"type", "audio"}, {"url", "/m/1"}, {"filename", "a.mp3"}});
    EXPECT_EQ(named.toJson(), (Json{{"type", "audio"}, {"url", "/m/1"}, {"filename", "a.mp3"}}));
    // An empty name is not written back.
    EXPECT_EQ(InstagramMediaItem::fromJson(Json{{"type", "image"}, {"url", "u"}, {"filename", ""}}).toJson(),
              (Json{{"type", "image"}, {"url", "u"}}));
    // Entries that are no objects are skipped.
    const QList<InstagramMediaItem> items = instagram_media::itemsOf(Json::array({Json{{"url", "x"}}, 5, "y", nullptr}));
    // Stops the test before items[0] would be read from an empty list.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].url, QStringLiteral("x"));
    // A value that is not an array gives an empty list rather than an error.
    EXPECT_TRUE(instagram_media::itemsOf(Json("no list")).isEmpty());
}

// The answer holds its fields under "data". Without a non-empty address there is no item; type and
// name fall back to those of the picked file one by one.
TEST(InstagramMediaItemTest, AnUploadsAnswerBecomesAnItem)
{
    // Its type and name differ from those in the last case's answer, so it is visible which source
    // was used.
    const PickedInstagramMedia picked{QByteArray("abc"), QStringLiteral("voice.m4a"), QStringLiteral("audio")};
    struct Case
    {
        const char* what;
        Json answer;
        // nullopt means that the answer describes no usable attachment.
        std::optional<InstagramMediaItem> expected;
    };
    const Case cases[] = {
        {"no address", Json{{"data", Json{{"type", "image"}}}}, std::nullopt},
        {"no data", Json::object(), std::nullopt},
        {"empty address", Json{{"data", Json{{"url", ""}}}}, std::nullopt},
        {"address only: the picked type and name",
         Json{{"data", Json{{"url", "/media/1"}}}},
         InstagramMediaItem{QStringLiteral("audio"), QStringLiteral("/media/1"), QStringLiteral("voice.m4a")}},
        {"the answer's own type and name",
         Json{{"data", Json{{"url", "/media/2"}, {"type", "file"}, {"filename", "v.webm"}}}},
         InstagramMediaItem{QStringLiteral("file"), QStringLiteral("/media/2"), QStringLiteral("v.webm")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(instagram_media::uploadedItem(c.answer, picked), c.expected) << c.what;
}

} // namespace orvanta
