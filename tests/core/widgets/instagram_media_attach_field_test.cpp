// The attachments field: its cards and limits, moving and removing, and an
// upload straight after the pick (its failure told, the list unchanged).
#include "core/async/launch.h"
#include "core/widgets/instagram_media_attach_field.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "engine/engine.h"
#include "support/page_fixture.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace orvanta {
namespace {

// Without a name the item carries none, and its card falls back to a label for the type.
InstagramMediaItem item(const char* type, const char* url, std::optional<QString> name = std::nullopt)
{
    return InstagramMediaItem{QString::fromLatin1(type), QString::fromLatin1(url), std::move(name)};
}

// Puts a field with room for five attachments on a signed-in page. It shares PageActions with the
// page, so a test can see that an upload keeps the whole page busy.
class MediaAttachFieldTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        selectStore(2);
        page = show(new QWidget);
        actions = new PageActions(page);
        field = new InstagramMediaAttachField(*session, actions, QStringLiteral("پیوست‌ها"), QStringLiteral("زیرعنوان"), 5, page);
        field->show();
        // Answers the file dialog's call with pickedPath, so no real dialog opens. The path is
        // read when the call comes, which is why it can be set further down.
        engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [this](QString, QVariant) -> QCoro::Task<QVariant> {
            co_return pickedPath;
        });
        const QString path = dir.filePath(QStringLiteral("guide.pdf"));
        // A real file on disk, as the upload needs its contents. QFile closes it when SetUp ends,
        // before a test can pick it.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 sample");
        pickedPath = path;
    }

    // Add, then the sheet's "file" choice.
    void addFile()
    {
        field->addButton()->click();
        QToolButton* choice = nullptr;
        // The sheet and its buttons appear some time after the click, so wait until the choice can
        // be seen. A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(test::waitUntil([&] {
            auto* sheet = root->findChild<InstagramMediaSheet*>();
            return sheet && (choice = sheet->choice(QStringLiteral("file"))) && choice->isVisible();
        }));
        choice->click();
    }

    // The names as the cards show them, from first to last.
    QStringList names() const
    {
        QStringList out;
        for (QWidget* card : field->cards())
            out << card->findChild<QLabel*>(QStringLiteral("mediaAttachName"))->text();
        return out;
    }

    // Looks the card up afresh on each call, so the index refers to the present order even after a
    // move or a removal.
    QToolButton* button(int card, const char* name) const
    {
        return field->cards()[card]->findChild<QToolButton*>(QString::fromLatin1(name));
    }

    QWidget* page = nullptr;
    PageActions* actions = nullptr;
    InstagramMediaAttachField* field = nullptr;
    engine::Engine engine;
    // Deleted with its contents when the fixture goes, so pickedPath is valid only during the
    // test.
    QTemporaryDir dir;
    QString pickedPath;
};

} // namespace

TEST_F(MediaAttachFieldTest, CardsLabelsAndLimits)
{
    EXPECT_EQ(field->addButton()->label(), QStringLiteral("افزودن پیوست (0/5)"));
    // Three items have no name and the last has an empty one; all four show the label of their
    // type.
    field->setItems({item("image", "/a.jpg"), item("video", "/b"), item("audio", "/c"), item("file", "/d", QString())});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("تصویر"), QStringLiteral("ویدئو"), QStringLiteral("صدا"), QStringLiteral("فایل")}));
    EXPECT_EQ(field->addButton()->label(), QStringLiteral("افزودن پیوست (4/5)"));
    EXPECT_TRUE(field->addButton()->isEnabled());
    // The first card cannot go up and the last cannot go down.
    EXPECT_FALSE(button(0, "mediaAttachUp")->isEnabled());
    EXPECT_TRUE(button(0, "mediaAttachDown")->isEnabled());
    EXPECT_FALSE(button(3, "mediaAttachDown")->isEnabled());
    // The fifth item reaches the limit: the button is disabled and its label states the maximum
    // instead of the count. A given file name is shown in place of the type.
    field->setItems({item("image", "/a.jpg"), item("video", "/b"), item("audio", "/c"), item("file", "/d"), item("file", "/e", QStringLiteral("x.pdf"))});
    EXPECT_EQ(field->addButton()->label(), QStringLiteral("حداکثر 5 پیوست"));
    EXPECT_FALSE(field->addButton()->isEnabled());
    EXPECT_EQ(names().last(), QStringLiteral("x.pdf"));
    // A single card is both first and last, so neither arrow works.
    field->setItems({item("image", "/only")});
    EXPECT_FALSE(button(0, "mediaAttachUp")->isEnabled());
    EXPECT_FALSE(button(0, "mediaAttachDown")->isEnabled());
}

TEST_F(MediaAttachFieldTest, MovesAndRemovalsReportTheNewList)
{
    QSignalSpy edited(field, &InstagramMediaAttachField::itemsEdited);
    // Setting the items from code is not an edit and sends no signal.
    field->setItems({item("image", "/1"), item("image", "/2"), item("image", "/3")});
    EXPECT_EQ(edited.count(), 0);
    button(0, "mediaAttachDown")->click();
    // Each edit is awaited before the next click, since the next card index counts on the new
    // order.
    ASSERT_TRUE(test::waitUntil([&] { return edited.count() == 1; }));
    auto urls = [&] {
        QStringList out;
        for (const InstagramMediaItem& i : field->items())
            out << i.url;
        return out;
    };
    // Card 0 moved down turns 1, 2, 3 into 2, 1, 3. Card 2 moved up then gives 2, 3, 1, and
    // removing card 1 leaves 2, 1.
    EXPECT_EQ(urls(), (QStringList{QStringLiteral("/2"), QStringLiteral("/1"), QStringLiteral("/3")}));
    button(2, "mediaAttachUp")->click();
    ASSERT_TRUE(test::waitUntil([&] { return edited.count() == 2; }));
    EXPECT_EQ(urls(), (QStringList{QStringLiteral("/2"), QStringLiteral("/3"), QStringLiteral("/1")}));
    button(1, "mediaAttachRemove")->click();
    ASSERT_TRUE(test::waitUntil([&] { return edited.count() == 3; }));
    // The signal carries the whole new list, not just the item that changed.
    EXPECT_EQ(edited.last().first().value<QList<InstagramMediaItem>>().size(), 2);
    EXPECT_EQ(urls(), (QStringList{QStringLiteral("/2"), QStringLiteral("/1")}));
    // Out of range: nothing.
    field->move(0, -1);
    field->move(1, 1);
    EXPECT_EQ(edited.count(), 3);
}

TEST_F(MediaAttachFieldTest, APickedFileIsUploadedAtOnce)
{
    QSignalSpy edited(field, &InstagramMediaAttachField::itemsEdited);
    field->setItems({item("image", "/1")});
    // Keeps the upload waiting at the server, so the busy state can be checked before the answer.
    auto hold = primary->hold("POST", "/channels/instagram/media");
    addFile();
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    // The page waits for the file: its save cannot start meanwhile.
    EXPECT_TRUE(actions->isBusy());
    EXPECT_TRUE(field->addButton()->isBusy());
    EXPECT_FALSE(field->addButton()->isEnabled());
    hold->release();
    ASSERT_TRUE(test::waitUntil([&] { return edited.count() == 1; }));
    ASSERT_EQ(field->items().size(), 2);
    // The new item goes after the existing one. It has the picked file's name, but a server
    // address instead of the local path.
    const InstagramMediaItem added = field->items()[1];
    EXPECT_EQ(added.type, QStringLiteral("file"));
    EXPECT_EQ(added.filename, QStringLiteral("guide.pdf"));
    EXPECT_TRUE(added.url.startsWith(QStringLiteral("/media/")));
    // The list may change before the upload has fully wound up, so the busy flags are read only
    // once all is idle.
    EXPECT_TRUE(waitForIdle());
    EXPECT_FALSE(actions->isBusy());
    EXPECT_FALSE(field->addButton()->isBusy());
    EXPECT_EQ(field->addButton()->label(), QStringLiteral("افزودن پیوست (2/5)"));
    // Counted over both servers: the file must be sent once, not again to the fallback.
    const auto uploads = primary->requestsTo("/channels/instagram/media").size() + fallback->requestsTo("/channels/instagram/media").size();
    EXPECT_EQ(uploads, 1u);
}

TEST_F(MediaAttachFieldTest, AFailedUploadIsToldAndAnAnswerWithoutAddressAddsNothing)
{
    QSignalSpy edited(field, &InstagramMediaAttachField::itemsEdited);
    // Refuses one upload; the server's own message is what the user gets to see.
    primary->script("POST", "/channels/instagram/media", devserver::Reply::validation("file", "فایل مجاز نیست."), 1);
    addFile();
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("فایل مجاز نیست."); }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(field->items().isEmpty());
    EXPECT_TRUE(field->addButton()->isEnabled());

    // A successful answer with no url: there is nothing to attach, so the list must stay empty.
    primary->script("POST", "/channels/instagram/media", devserver::Reply::json(Json{{"data", Json{{"type", "file"}}}}), 1);
    snackBars->clearQueue();
    addFile();
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(field->items().isEmpty());
    // The spy has watched since the start, so neither attempt reported an edit.
    EXPECT_EQ(edited.count(), 0);
    EXPECT_TRUE(field->addButton()->isEnabled());
}

} // namespace orvanta
