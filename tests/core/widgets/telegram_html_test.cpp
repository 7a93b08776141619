/*
 * Checks the Telegram HTML helpers as plain functions, then the dialog that builds a customer
 * message on them. The function tests compare input and output for rendering to spans, decoding
 * entities, escaping typed text and filtering link addresses. The dialog tests type into the
 * field, press the buttons and read draft(), which holds a value once a message has been
 * submitted. Text goes two ways from the field: rendered into the preview, and trimmed and escaped
 * into the body, whose length must fit the limit before it can be sent.
 */
#include "core/widgets/customer_message_dialog.h"
#include "core/widgets/telegram_html.h"
#include "engine/engine.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

using namespace orvanta;

namespace {

// Runs as "text|b|i|u|s|mono|link" per run, so a table can state whole renders.
QString describe(const QList<TelegramSpan>& spans)
{
    QStringList out;
    for (const TelegramSpan& span : spans) {
        // Flags are added in this fixed order, not in the order the tags were opened, so an
        // expected string has to list them the same way: B inside b and i reads "B|b|i".
        QStringList flags;
        if (span.format.fontWeight() >= QFont::Bold)
            flags << QStringLiteral("b");
        if (span.format.fontItalic())
            flags << QStringLiteral("i");
        if (span.format.fontUnderline())
            flags << QStringLiteral("u");
        if (span.format.fontStrikeOut())
            flags << QStringLiteral("s");
        if (span.format.fontFixedPitch())
            flags << QStringLiteral("mono");
        // A link run is recognised by its exact text colour alone; a run with no foreground set
        // reports black and does not match.
        if (span.format.foreground().color() == QColor(0x2A, 0xAB, 0xEE))
            flags << QStringLiteral("link");
        out << span.text + (flags.isEmpty() ? QString() : QStringLiteral("|") + flags.join(QLatin1Char('|')));
    }
    return out.join(QStringLiteral(" / "));
}

TEST(TelegramHtmlTest, RendersTheSubset)
{
    struct Case
    {
        const char* name;
        QString input;
        QString runs;
    };
    // In the overlapping row, the closing b takes b off and leaves i open, so C is italic only and
    // D plain. A dropped tag still ends the run before it: the stray closing b gives two runs, not
    // one. With u nested in s, the inner one replaces the outer, so the inner text is underlined
    // and not struck.
    const Case cases[] = {
        {"plain text", QStringLiteral("سلام"), QStringLiteral("سلام")},
        {"overlapping b and i close only their own entry", QStringLiteral("<b>A<i>B</b>C</i>D"),
         QStringLiteral("A|b / B|b|i / C|i / D")},
        {"stray closing tag is dropped", QStringLiteral("x</b>y"), QStringLiteral("x / y")},
        {"unclosed tag styles the rest", QStringLiteral("a<u>b"), QStringLiteral("a / b|u")},
        {"names are case-insensitive and groups close each other", QStringLiteral("<STRONG>x</b>y"), QStringLiteral("x|b / y")},
        {"ins underlines, strike strikes", QStringLiteral("<ins>u</ins><strike>s</strike>"), QStringLiteral("u|u / s|s")},
        {"inner decoration wins", QStringLiteral("<s>a<u>b</u></s>"), QStringLiteral("a|s / b|u")},
        {"unknown tags that start with a known name stay text", QStringLiteral("a<br>b<span>c"), QStringLiteral("a<br>b<span>c")},
        {"encoded brackets start no tag", QStringLiteral("&lt;b&gt;x"), QStringLiteral("<b>x")},
        {"only tags show unchanged", QStringLiteral("<b></b>"), QStringLiteral("<b></b>")},
        {"empty text", QString(), QString()},
        {"code and pre are monospace", QStringLiteral("<code>c</code><pre>p</pre>"), QStringLiteral("c|mono / p|mono")},
        {"link text is coloured and underlined, href ignored", QStringLiteral("<a href=\"https://x.ir\">لینک</a>"),
         QStringLiteral("لینک|u|link")},
        {"a tag without its closing bracket is text", QStringLiteral("a<b x"), QStringLiteral("a<b x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(telegramHtmlToSpans(c.input)), c.runs);
    }
}

TEST(TelegramHtmlTest, EntitiesDecodeInOnePass)
{
    // One pass turns &amp; into & and stops; a second would read the &quot; it leaves behind and
    // give a bare quote.
    EXPECT_EQ(decodeTelegramEntities(QStringLiteral("&amp;quot;")), QStringLiteral("&quot;"));
    EXPECT_EQ(decodeTelegramEntities(QStringLiteral("&amp;lt;b&amp;gt;")), QStringLiteral("&lt;b&gt;"));
    EXPECT_EQ(decodeTelegramEntities(QStringLiteral("&lt;&gt;&amp;&quot;&#39;&nbsp;")), QStringLiteral("<>&\"'&nbsp;"));
    // Through the renderer too.
    EXPECT_EQ(telegramHtmlToSpans(QStringLiteral("<b>&amp;quot;</b>")).first().text, QStringLiteral("&quot;"));
}

TEST(TelegramHtmlTest, CodeBackgroundIsTheBaseColourFaded)
{
    QTextCharFormat base;
    base.setForeground(QColor(Qt::red));
    const QList<TelegramSpan> spans = telegramHtmlToSpans(QStringLiteral("<code>x</code>"), base);
    const QColor background = spans.first().format.background().color();
    EXPECT_EQ(background.rgb(), QColor(Qt::red).rgb());
    EXPECT_NEAR(background.alphaF(), 0.08, 0.01);
    // With no base format the foreground is unset and its colour is black, which the background
    // then takes.
    EXPECT_EQ(telegramHtmlToSpans(QStringLiteral("<code>x</code>")).first().format.background().color().rgb(), QColor(Qt::black).rgb());
}

TEST(TelegramHtmlTest, TypedTextIsEscapedAroundTheTags)
{
    struct Case
    {
        QString typed;
        QString sent;
    };
    // A "<" that opens no known tag is escaped, while known tags and the address inside them pass
    // unchanged. The ampersand of &amp; is kept so that it is not escaped twice; &nbsp; is no
    // known entity, so its ampersand becomes &amp;.
    const Case cases[] = {
        {QStringLiteral("<b>2 < 3</b> & 4 > 1"), QStringLiteral("<b>2 &lt; 3</b> &amp; 4 &gt; 1")},
        {QStringLiteral("&amp; stays, &nbsp; does not"), QStringLiteral("&amp; stays, &amp;nbsp; does not")},
        {QStringLiteral("<span>x</span>"), QStringLiteral("&lt;span&gt;x&lt;/span&gt;")},
        {QStringLiteral("<a href=\"https://a.ir/?x=1\">t</a>"), QStringLiteral("<a href=\"https://a.ir/?x=1\">t</a>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeTelegramHtml(c.typed), c.sent) << c.typed.toStdString();

    // Unlike normalizeTelegramHtml(), this treats its whole input as text, so even a known tag is
    // escaped.
    EXPECT_EQ(escapeTelegramText(QStringLiteral("a<b>&c\"")), QStringLiteral("a&lt;b&gt;&amp;c&quot;"));
    // The address goes into a quoted attribute, where a quote would end it early: the quotes
    // around 2 are dropped and & is escaped. The label is escaped as text.
    EXPECT_EQ(telegramLink(QStringLiteral("https://x.ir/?a=1&b=\"2\""), QStringLiteral("<خرید>")),
              QStringLiteral("<a href=\"https://x.ir/?a=1&amp;b=2\">&lt;خرید&gt;</a>"));
}

TEST(TelegramHtmlTest, LinkAddressesAreLimitedToWebAndTelegram)
{
    for (const char* ok : {"https://shop.ir/p/1", "http://shop.ir", "tg://resolve?domain=shop", "HTTPS://SHOP.IR"})
        EXPECT_TRUE(isAllowedTelegramLink(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "https://", "shop.ir", "mailto:a@b.c", ""})
        EXPECT_FALSE(isAllowedTelegramLink(QString::fromLatin1(bad))) << bad;
}

// Every test gets its own dialog. Where a test never shows it, isVisible() would be false for each
// child, so visibility is asked with isVisibleTo() or isHidden() instead.
class CustomerMessageDialogTest : public ::testing::Test
{
protected:
    CustomerMessageDialog dialog;
};

TEST_F(CustomerMessageDialogTest, WrapsTheSelectionOrTheEnd)
{
    // Never touched: the tags go to the end, the cursor between them.
    dialog.wrap(QStringLiteral("<b>"), QStringLiteral("</b>"));
    EXPECT_EQ(dialog.field()->toPlainText(), QStringLiteral("<b></b>"));
    // Position 3 is right behind the three characters of the opening tag.
    EXPECT_EQ(dialog.field()->textCursor().position(), 3);

    dialog.field()->setPlainText(QStringLiteral("سلام دنیا"));
    QTextCursor cursor = dialog.field()->textCursor();
    // The first call sets the anchor at 0, the second moves only the position, which selects the
    // four letters of the first word. textCursor() gave a copy, so the field sees none of it until
    // setTextCursor().
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    dialog.field()->setTextCursor(cursor);
    dialog.italicButton()->click();
    EXPECT_EQ(dialog.field()->toPlainText(), QStringLiteral("<i>سلام</i> دنیا"));
    EXPECT_EQ(dialog.field()->textCursor().position(), 7);
}

// Sized to a tall window, the dialog is taller than its form: each label
// stays next to what it names and the room left goes below the preview.
TEST_F(CustomerMessageDialogTest, ATallDialogKeepsItsLabelsNextToTheirFields)
{
    dialog.resize(576, 820);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* preview = dialog.findChild<QWidget*>(QStringLiteral("telegramPreview"));
    ASSERT_NE(preview, nullptr);
    QWidget* content = preview->parentWidget();
    // Guards the last check: without well over 100 pixels to spare, the gap below the preview
    // would prove nothing.
    ASSERT_GT(content->height(), content->sizeHint().height() + 100) << "room to spare";
    const auto top = [&](const QWidget* w) { return w->mapTo(content, QPoint()).y(); };
    const auto bottom = [&](const QWidget* w) { return top(w) + w->height(); };
    // The label right above the preview, and the counter under the field.
    const QWidget* label = nullptr;
    // Keeps the lowest visible label that ends at or above the preview. Only direct children
    // count, which leaves out labels nested deeper, such as any inside the preview itself.
    for (QLabel* candidate : content->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (candidate->isVisible() && bottom(candidate) <= top(preview) && (!label || bottom(candidate) > bottom(label)))
            label = candidate;
    ASSERT_NE(label, nullptr);
    EXPECT_LE(top(preview) - bottom(label), 16);
    EXPECT_LE(top(dialog.field()) - bottom(dialog.boldButton()), 16);
    EXPECT_GT(content->height() - bottom(preview), 100) << "the room is below the preview";
}

TEST_F(CustomerMessageDialogTest, SendNeedsTextOrPhotoAndTheFinalTextWithinTheLimit)
{
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    EXPECT_TRUE(dialog.previewPlaceholder()->isVisibleTo(&dialog));
    dialog.field()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.sendButton()->isEnabled());

    // These four bytes are no picture; setPhoto() takes them as they are, so the test needs no
    // image. The blanks are still in the field, which is why the draft below has a photo and an
    // empty body.
    dialog.setPhoto(QByteArray("jpeg"));
    EXPECT_TRUE(dialog.sendButton()->isEnabled());
    EXPECT_EQ(dialog.limit(), CustomerMessageDialog::captionLimit);
    EXPECT_FALSE(dialog.removePhotoButton()->isHidden());
    dialog.sendButton()->click();
    ASSERT_TRUE(dialog.draft().has_value());
    EXPECT_TRUE(dialog.draft()->body.isEmpty());
    EXPECT_EQ(dialog.draft()->photoName, QStringLiteral("message.jpg"));
    EXPECT_TRUE(dialog.draft()->hasContent());
}

TEST_F(CustomerMessageDialogTest, LengthIsCheckedOnTheTextAsSent)
{
    // 1000 "&" become 5000 characters once escaped: over the caption limit.
    dialog.setPhoto(QByteArray("jpeg"));
    dialog.field()->setPlainText(QString(1000, QLatin1Char('&')));
    EXPECT_EQ(dialog.finalBody().size(), 5000);
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    // Without a photo the text limit of 3500 applies instead of the caption limit.
    dialog.setPhoto(std::nullopt);
    EXPECT_FALSE(dialog.sendButton()->isEnabled()); // 5000 > 3500 as well
    // 700 times the 5 characters of &amp; is exactly 3500: the limit itself is still allowed.
    dialog.field()->setPlainText(QString(700, QLatin1Char('&')));
    EXPECT_TRUE(dialog.sendButton()->isEnabled());
    dialog.submit();
    ASSERT_TRUE(dialog.draft().has_value());
    EXPECT_EQ(dialog.draft()->body.size(), 3500);
}

TEST_F(CustomerMessageDialogTest, TheBodyIsTrimmedAndEscaped)
{
    dialog.field()->setPlainText(QStringLiteral("  <b>قیمت</b> < ۱۰۰ & ارسال رایگان  "));
    dialog.submit();
    ASSERT_TRUE(dialog.draft().has_value());
    EXPECT_EQ(dialog.draft()->body, QStringLiteral("<b>قیمت</b> &lt; ۱۰۰ &amp; ارسال رایگان"));
    EXPECT_FALSE(dialog.draft()->photoBytes.has_value());
}

TEST_F(CustomerMessageDialogTest, LinkDialogInsertsOnlyAllowedAddresses)
{
    dialog.field()->setPlainText(QStringLiteral("خرید"));
    dialog.field()->selectAll();
    // The task is still waiting when the call returns, with the link dialog already open as a
    // child, so the test can fill it in.
    auto task = dialog.insertLink();
    auto* link = dialog.findChild<TelegramLinkDialog*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->textField()->text(), QStringLiteral("خرید"));
    EXPECT_EQ(link->addressField()->text(), QStringLiteral("https://"));

    link->addressField()->setText(QStringLiteral("javascript:alert(1)"));
    link->insertButton()->click();
    EXPECT_TRUE(link->isVisible()); // stays open with the error, nothing typed lost
    EXPECT_FALSE(link->errorLabel()->isHidden());

    link->addressField()->setText(QStringLiteral("https://shop.ir/\"p\"?a=1&b=2"));
    link->insertButton()->click();
    // The text is inserted once the waiting task resumes, which may be after click() returns.
    ASSERT_TRUE(test::waitUntil([&] { return dialog.field()->toPlainText().contains(QStringLiteral("<a ")); }));
    EXPECT_EQ(dialog.field()->toPlainText(), QStringLiteral("<a href=\"https://shop.ir/p?a=1&amp;b=2\">خرید</a>"));
}

TEST_F(CustomerMessageDialogTest, EmptyLinkTextInsertsNothing)
{
    dialog.field()->setPlainText(QStringLiteral("x"));
    auto task = dialog.insertLink();
    auto* link = dialog.findChild<TelegramLinkDialog*>();
    ASSERT_NE(link, nullptr);
    link->textField()->clear();
    link->insertButton()->click();
    // The field holds "x" before and after, so comparing it early would pass without proof; the
    // task has to end first.
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(dialog.field()->toPlainText(), QStringLiteral("x"));
}

TEST_F(CustomerMessageDialogTest, PhotoComesFromTheFileSelectorAsJpeg)
{
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(image.save(path));
    engine::Engine engine;
    QVariant asked;
    engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [&](QString method, QVariant) -> QCoro::Task<QVariant> {
        asked = method;
        co_return QVariant(path);
    });
    test::run(dialog.pickImage());
    EXPECT_EQ(asked.toString(), QStringLiteral("pickImage"));
    ASSERT_TRUE(dialog.photoBytes().has_value());
    // The picked file is a PNG, so a JPEG start marker shows that the bytes were encoded again.
    EXPECT_TRUE(dialog.photoBytes()->startsWith("\xFF\xD8")); // JPEG
    EXPECT_FALSE(dialog.isPicking());
    EXPECT_EQ(dialog.photoButton()->toolTip(), QStringLiteral("تغییر تصویر"));

    // A cancelled pick keeps the photo.
    engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(); });
    const QByteArray before = *dialog.photoBytes();
    test::run(dialog.pickImage());
    EXPECT_EQ(*dialog.photoBytes(), before);

    // A file that is no picture is told, in Persian, and the photo stays.
    const QString notes = dir.filePath(QStringLiteral("notes.png"));
    {
        // The inner block closes the file, and so flushes it, before the dialog reads it. The name
        // ends in .png, so only the content can give it away.
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [&](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(notes); });
    test::run(dialog.pickImage());
    EXPECT_EQ(*dialog.photoBytes(), before);
    auto* error = dialog.findChild<QLabel*>(QStringLiteral("photoError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(&dialog));
    EXPECT_EQ(error->text(), QStringLiteral("فایل «notes.png» عکس نیست یا خراب است."));
}

TEST_F(CustomerMessageDialogTest, PreviewFollowsTheText)
{
    // The preview shows the rendered text: tags are gone and &amp; reads as a single &.
    dialog.field()->setPlainText(QStringLiteral("<b>سلام</b> &amp; خداحافظ"));
    EXPECT_FALSE(dialog.previewPlaceholder()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.preview()->plainText(), QStringLiteral("سلام & خداحافظ"));
}

} // namespace
