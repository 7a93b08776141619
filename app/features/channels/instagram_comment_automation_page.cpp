/*
 * Builds the page that answers keyword comments with a direct message, on top of the sections and
 * the load and save steps of the keyword page it derives from. Settings come in through
 * readSettings as form values, the bindings set in the constructor move them to and from the
 * switches and reply boxes, and body turns them into what is sent. m_boxes holds the reply inputs
 * in screen order, and a change to it has to end in renderBoxes, which redoes the numbers, hints
 * and buttons. m_rateLimit is shared by the load, the save answer and the stats refresh, and
 * renderRateLimit draws it.
 */
#include "features/channels/instagram_comment_automation_page.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/widgets/instant_control.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Serves three places that have to agree: the hint of the first box, the first default text, and
// the single text body sends when every box is blank.
const QString sentDefault = QStringLiteral("ارسال شد");

// Takes a zero-based box index. Indexes from 2 up share the last text, so the fourth to eighth
// boxes show the same hint as the third.
QString hintFor(int index)
{
    if (index == 0)
        return sentDefault;
    if (index == 1)
        return QStringLiteral("دایرکت شد ✅");
    return QStringLiteral("تو دایرکت فرستادم");
}

// Gives plain digits without grouping. The fallback covers both a value that is not a number and a
// number json::truncated has no result for.
QString wholeText(const Json& value, qint64 fallback)
{
    const std::optional<double> number = json::number(value);
    return QString::number(number ? json::truncated(*number).value_or(fallback) : fallback);
}

} // namespace

// The switches, boxes and cards are made first, then bound to the form, then placed in the column,
// and the load starts last. Widgets made here without a parent get one when a layout takes them.
InstagramCommentAutomationPage::InstagramCommentAutomationPage(SessionState& session)
    : KeywordAutomationPage(session,
                            {.comment = true,
                             .settingsPath = QStringLiteral("/channels/instagram/comment-automations"),
                             .statsPath = QStringLiteral("/channels/instagram/comment-automations/stats"),
                             .simulateChannel = QStringLiteral("comment"),
                             .copySource = QStringLiteral("/channels/instagram/dm-automations")},
                            InstagramCopy::commentToDm(), false)
{
    setObjectName(QStringLiteral("commentAutomationPage"));
    buildActions(InstagramCopy::commentToDm(), false);

    m_rateCard = new QFrame;
    // renderRateLimit's style sheet selects the card by this name, so the two have to change
    // together.
    m_rateCard->setObjectName(QStringLiteral("rateLimitCard"));
    auto* card = new QVBoxLayout(m_rateCard);
    card->setContentsMargins(16, 12, 16, 12);
    card->addWidget(ui::label(pick(QStringLiteral("مصرف Private Reply (ساعتی)"), QStringLiteral("Private Reply usage (hourly)")),
                              ui::TextStyle::titleSmall, m_rateCard));
    m_rateLine = ui::label({}, ui::TextStyle::bodyMedium, m_rateCard);
    m_rateLine->setObjectName(QStringLiteral("rateLine"));
    card->addWidget(m_rateLine);
    m_rateBar = new QProgressBar(m_rateCard);
    m_rateBar->setObjectName(QStringLiteral("rateBar"));
    // Counts tenths of a percent, so the bar moves in finer steps than whole percents;
    // renderRateLimit multiplies by 10 to match.
    m_rateBar->setRange(0, 1000);
    m_rateBar->setTextVisible(false);
    m_rateBar->setFixedHeight(6);
    card->addWidget(m_rateBar);
    m_rateNote = ui::mutedLabel({}, ui::TextStyle::bodySmall, m_rateCard);
    m_rateNote->setObjectName(QStringLiteral("rateNote"));
    m_rateNote->setWordWrap(true);
    card->addWidget(m_rateNote);

    const KeywordSwitchRow enabled = keywordSwitchRow(
        pick(QStringLiteral("فعال‌سازی پاسخ کامنت"), QStringLiteral("Enable comment replies")),
        pick(QStringLiteral("اگر مشتری روی پست کلیدواژه بنویسد، پاسخ در دایرکت ارسال می‌شود."),
             QStringLiteral("If a customer comments a keyword on a post, the reply is sent in DM.")),
        QStringLiteral("enabled"), nullptr);
    m_enabled = enabled.check;
    const KeywordSwitchRow publicReply = keywordSwitchRow(
        pick(QStringLiteral("جواب عمومی روی کامنت"), QStringLiteral("Public reply on the comment")),
        pick(QStringLiteral("بعد از ارسال دایرکت، روی همان کامنت هم یک جواب عمومی گذاشته می‌شود. حداقل ۳ متن مختلف بنویسید تا شبیه ربات تکراری نباشد."),
             QStringLiteral("After the DM is sent, a public reply is posted on the same comment. Write at least 3 different texts so it does "
                            "not look like a repeated bot.")),
        QStringLiteral("public_reply_enabled"), nullptr);
    m_publicReply = publicReply.check;
    const KeywordSwitchRow humanDelay = keywordSwitchRow(
        pick(QStringLiteral("تأخیر انسانی"), QStringLiteral("Human-like delay")),
        pick(QStringLiteral("بعضی کامنت‌ها با فاصله ۱۲ ثانیه تا ۳ دقیقه جواب داده می‌شوند تا فوری و ربات‌وار نباشد و ریسک محدودیت متا کمتر شود."),
             QStringLiteral("Some comments are answered after 12 seconds to 3 minutes so replies are not instant and Meta rate-limit risk is lower.")),
        QStringLiteral("human_delay_enabled"), nullptr);
    m_humanDelay = humanDelay.check;

    m_boxesPart = new QWidget;
    auto* boxes = new QVBoxLayout(m_boxesPart);
    boxes->setContentsMargins(0, 0, 0, 0);
    // The rows get a container of their own so that a row added later still lands above the add
    // button.
    auto* rows = new QWidget(m_boxesPart);
    m_boxRows = new QVBoxLayout(rows);
    m_boxRows->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(rows);
    m_addBox = ui::button(pick(QStringLiteral("متن جواب دیگر"), QStringLiteral("Add another reply")), ui::ButtonKind::text, QStringLiteral("add"),
                          m_boxesPart);
    m_addBox->setObjectName(QStringLiteral("addReplyBox"));
    // Adding a box types nothing, so no textEdited signal tells the form about it; the edit is
    // noted by hand.
    connect(m_addBox, &QPushButton::clicked, this, [this] {
        appendReplyBox();
        m_form->noteEdited(QStringLiteral("public_reply_texts"));
    });
    boxes->addWidget(m_addBox, 0, Qt::AlignLeading);

    m_simulateMedia = new QLineEdit;
    m_simulateMedia->setObjectName(QStringLiteral("simulateMediaId"));
    m_simulateMedia->setPlaceholderText(pick(QStringLiteral("اگر قانون فقط روی پست خاصی است"), QStringLiteral("If the rule is limited to one post")));
    simulatorExtra()->addWidget(ui::fieldLabel(pick(QStringLiteral("شناسه پست (اختیاری)"), QStringLiteral("Post ID (optional)"))));
    simulatorExtra()->addWidget(m_simulateMedia);
    QLabel* mediaHint = ui::mutedLabel(pick(QStringLiteral("همان شناسهٔ یکتای پست اینستاگرام؛ برای تست محدودیت پست."),
                                            QStringLiteral("The unique Instagram media ID; use it to test a post-specific rule.")),
                                       ui::TextStyle::bodySmall);
    mediaHint->setWordWrap(true);
    simulatorExtra()->addWidget(mediaHint);
    setSimulateTexts(pick(QStringLiteral("متن نمونه کامنت"), QStringLiteral("Sample comment text")), pick(QStringLiteral("مثلاً قیمت"), QStringLiteral("e.g. price")));

    // The keys are those readSettings fills and body reads. A key changed in one place only would
    // cut its control off from loading or saving.
    m_form->bind(QStringLiteral("enabled"), m_enabled);
    m_form->bind(QStringLiteral("public_reply_enabled"), m_publicReply);
    m_form->bind(QStringLiteral("human_delay_enabled"), m_humanDelay);
    // The reply texts are one form value spread over several inputs, so the binding collects and
    // rebuilds the whole list itself instead of tying to one widget.
    m_form->bind(QStringLiteral("public_reply_texts"),
                 EditSession::Binding{.widget = m_boxesPart,
                                      .read =
                                          [this] {
                                              // Blank boxes and outer spaces are kept here, so the
                                              // value has the same padded shape as the one
                                              // readSettings makes. Trimming waits until body.
                                              Json texts = Json::array();
                                              for (QLineEdit* box : m_boxes)
                                                  texts.push_back(box->text().toStdString());
                                              return texts;
                                          },
                                      .write =
                                          [this](const Json& value) {
                                              QStringList texts;
                                              // A value that is not an array counts as an empty
                                              // list, which replaceReplyBoxes turns into three
                                              // blank boxes.
                                              for (const Json& text : value.is_array() ? value : Json::array())
                                                  texts << json::text(text);
                                              replaceReplyBoxes(texts);
                                          }});
    // Each of the three switches is given the page's own saveRequest as its save. The reply texts
    // are left out of this loop and are only bound to the form.
    for (const char* key : {"enabled", "public_reply_enabled", "human_delay_enabled"})
        InstantControl::inForm(*m_form, QString::fromLatin1(key), [this] { return saveRequest(); });
    // Covers a change of the switch. A load that leaves the switch as it was emits no toggled
    // signal, so renderSettings sets the visibility as well.
    connect(m_publicReply, &QCheckBox::toggled, this, [this](bool on) { m_boxesPart->setVisible(on); });

    QVBoxLayout* c = column();
    c->addWidget(introLabel(InstagramCopy::commentIntro()));
    c->addWidget(m_rateCard);
    c->addWidget(enabled.widget);
    c->addWidget(conflictSection());
    c->addWidget(publicReply.widget);
    c->addWidget(m_boxesPart);
    c->addWidget(humanDelay.widget);
    c->addWidget(simulatorSection());
    c->addWidget(suggestionSection());
    c->addWidget(rulesSection());
    auto* statsHeading = new QHBoxLayout;
    statsHeading->addWidget(ui::label(pick(QStringLiteral("آمار گیرندگان"), QStringLiteral("Recipient stats")), ui::TextStyle::titleMedium), 1);
    statsHeading->addWidget(statsRefresh());
    c->addLayout(statsHeading);
    c->addWidget(statsChips());
    addStatChip(pick(QStringLiteral("کل ارسال"), QStringLiteral("Total sent")), "total_sent");
    addStatChip(pick(QStringLiteral("امروز"), QStringLiteral("Today")), "sent_today");
    addStatChip(pick(QStringLiteral("این ساعت"), QStringLiteral("This hour")), "sent_this_hour");
    addStatChip(pick(QStringLiteral("کاربر یکتا"), QStringLiteral("Unique users")), "unique_users");
    c->addWidget(recipientDetails());
    m_noRecipients = ui::mutedLabel(pick(QStringLiteral("هنوز دایرکتی از اتوماسیون ارسال نشده"), QStringLiteral("No automation DMs sent yet")),
                                    ui::TextStyle::bodySmall);
    m_noRecipients->setObjectName(QStringLiteral("noRecipients"));
    recipientDetails()->body()->addWidget(m_noRecipients);
    c->addStretch(1);
    // Puts the three blank boxes up before any answer arrives. It needs m_boxRows and m_addBox,
    // which renderBoxes and appendReplyBox use.
    replaceReplyBoxes({});
    // Comes last, in this class's own constructor body: the widgets exist by now, and virtual
    // calls reach the overrides below, which they would not from the base constructor.
    reload();
}

// Neither pads nor caps the list; readSettings does that. A list holding only blanks counts as no
// list: ["  ", ""] with the single text "Hi" gives just "Hi".
QStringList InstagramCommentAutomationPage::replyTextsOf(const Json& settings)
{
    QStringList texts;
    const Json& list = json::field(settings, "public_reply_texts");
    for (const Json& item : list.is_array() ? list : Json::array()) {
        const QString text = json::text(item).trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    if (!texts.isEmpty())
        return texts;
    // Reached only when the list gave no usable text.
    const QString single = json::text(settings, "public_reply_text").trimmed();
    if (!single.isEmpty())
        return {single};
    return {sentDefault, hintFor(1), hintFor(2)};
}

// Rebuilds the rows from scratch and leaves between three and eight of them: one text becomes that
// text and two blanks, and of ten texts the last two are dropped.
void InstagramCommentAutomationPage::replaceReplyBoxes(QStringList texts)
{
    while (texts.size() < minReplyBoxes)
        texts << QString();
    texts = texts.mid(0, maxReplyBoxes);
    // Each input's parent is its row, so deleting the row takes the label, counter and button with
    // it and frees its place in the layout.
    for (QLineEdit* box : m_boxes)
        delete box->parentWidget();
    // The pointers are dead after the deletes. The list has to be empty before appendReplyBox
    // runs, since renderBoxes walks through it.
    m_boxes.clear();
    for (const QString& text : texts)
        appendReplyBox(text);
}

// Adds one row at the end, or does nothing when eight are there. It does not mark the form as
// edited, because replaceReplyBoxes also fills the page through it; callers acting for the user
// note the edit themselves.
void InstagramCommentAutomationPage::appendReplyBox(const QString& text)
{
    if (m_boxes.size() >= maxReplyBoxes)
        return;
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* label = ui::fieldLabel({}, row);
    // renderBoxes finds this label and the delete button by object name within the row and uses
    // the results without a null check, so the names have to stay the same in both places.
    label->setObjectName(QStringLiteral("replyBoxLabel"));
    layout->addWidget(label);
    auto* line = new QHBoxLayout;
    auto* box = new QLineEdit(text, row);
    box->setObjectName(QStringLiteral("publicReplyBox"));
    // The same 300 is the limit shown by the counter and the one its width is measured for.
    box->setMaxLength(300);
    line->addWidget(box, 1);
    auto* counter = ui::mutedLabel({}, ui::TextStyle::labelSmall, row);
    // As wide as the longest count, so every box of the list is as wide as the others.
    counter->setMinimumWidth(counter->fontMetrics().horizontalAdvance(lengthCounter(300, 300)));
    counter->setAlignment(Qt::AlignCenter);
    line->addWidget(counter);
    QToolButton* remove = ui::iconButton(QStringLiteral("delete"), pick(QStringLiteral("حذف"), QStringLiteral("Delete")), row);
    remove->setObjectName(QStringLiteral("removeReplyBox"));
    line->addWidget(remove);
    layout->addLayout(line);
    // Run once by hand below, because the starting text was set in the constructor, before the
    // signal was connected.
    const auto count = [box, counter] { counter->setText(lengthCounter(box->text().size(), 300)); };
    connect(box, &QLineEdit::textChanged, counter, count);
    count();
    // textEdited fires for the user's typing only, unlike textChanged, so text set by code does
    // not count as an edit.
    connect(box, &QLineEdit::textEdited, this, [this] { m_form->noteEdited(QStringLiteral("public_reply_texts")); });
    // The position is looked up at the click, not when the row is made: after the second of four
    // boxes goes, the third and fourth have moved down by one.
    connect(remove, &QToolButton::clicked, this, [this, box] {
        removeReplyBox(int(m_boxes.indexOf(box)));
        m_form->noteEdited(QStringLiteral("public_reply_texts"));
    });
    m_boxRows->addWidget(row);
    m_boxes.append(box);
    // Runs for every added row, since a fourth box also brings the delete buttons of the first
    // three into view.
    renderBoxes();
}

// Ignores an index out of range, including the -1 of a failed lookup, and any removal that would
// leave fewer than three boxes.
void InstagramCommentAutomationPage::removeReplyBox(int index)
{
    if (index < 0 || index >= m_boxes.size() || m_boxes.size() <= minReplyBoxes)
        return;
    QLineEdit* box = m_boxes.takeAt(index);
    // The call can come from the click of a button inside this very row, so the row must outlive
    // the signal. Hiding it closes the gap in the layout at once, before the deferred delete runs.
    box->parentWidget()->deleteLater();
    box->parentWidget()->hide();
    renderBoxes();
}

// Lists the delete buttons on offer, which is none while there are only three boxes.
QList<QToolButton*> InstagramCommentAutomationPage::replyBoxDeletes() const
{
    QList<QToolButton*> out;
    for (QLineEdit* box : m_boxes) {
        auto* remove = box->parentWidget()->findChild<QToolButton*>(QStringLiteral("removeReplyBox"));
        // isHidden looks at the button's own state, so the answer is right even while the page
        // itself is not on screen; isVisible would be false then.
        if (remove && !remove->isHidden())
            out << remove;
    }
    return out;
}

// Has to run after each change in the number of boxes. With three, the delete buttons are hidden
// and the add button shows; with four to seven both show; with eight the add button is hidden.
void InstagramCommentAutomationPage::renderBoxes()
{
    for (int i = 0; i < m_boxes.size(); ++i) {
        QWidget* row = m_boxes.at(i)->parentWidget();
        row->findChild<QLabel*>(QStringLiteral("replyBoxLabel"))
            ->setText(pick(QStringLiteral("متن جواب عمومی "), QStringLiteral("Public reply text ")) + AppFormatters::plainNumber(i + 1));
        m_boxes.at(i)->setPlaceholderText(hintFor(i));
        row->findChild<QToolButton*>(QStringLiteral("removeReplyBox"))->setVisible(m_boxes.size() > minReplyBoxes);
    }
    m_addBox->setVisible(m_boxes.size() < maxReplyBoxes);
}

// Turns the loaded settings into the form's starting values, and also stores the throttle figures
// in m_rateLimit without drawing them; renderSettings does that.
Json InstagramCommentAutomationPage::readSettings(const Json& settings, const Json& stats)
{
    // As the boxes hold them (padded, capped): a loaded page is not an edited one.
    QStringList boxes = replyTextsOf(settings).mid(0, maxReplyBoxes);
    while (boxes.size() < minReplyBoxes)
        boxes << QString();
    Json texts = Json::array();
    for (const QString& text : boxes)
        texts.push_back(text.toStdString());
    // The defaults differ: enabled is on only for a literal true, while the other two are off only
    // for a literal false, so a null leaves them on.
    Json values{{"enabled", json::field(settings, "enabled") == Json(true)},
                {"public_reply_enabled", json::field(settings, "public_reply_enabled") != Json(false)},
                {"human_delay_enabled", json::field(settings, "human_delay_enabled") != Json(false)},
                {"public_reply_texts", texts}};
    const Json& own = json::field(settings, "rate_limit");
    const Json& fromStats = json::field(stats, "rate_limit");
    // With no object from either source the state becomes an empty object, which renderRateLimit
    // shows with its fallback figures.
    m_rateLimit = own.is_object() ? own : (fromStats.is_object() ? fromStats : Json::object());
    return values;
}

// Trims the texts and drops blanks: boxes holding " a ", "" and "b" send the list ["a", "b"] and
// the single text "a". The switch defaults for absent keys match those of readSettings.
Json InstagramCommentAutomationPage::body(const Json& values) const
{
    Json texts = Json::array();
    for (const Json& text : values.value("public_reply_texts", Json::array())) {
        const QString trimmed = json::text(text).trimmed();
        if (!trimmed.isEmpty())
            texts.push_back(trimmed.toStdString());
    }
    Json out = Json::object();
    out["enabled"] = values.value("enabled", false) == true;
    out["public_reply_enabled"] = values.value("public_reply_enabled", true) == true;
    out["human_delay_enabled"] = values.value("human_delay_enabled", true) == true;
    // With every box blank the list goes out empty but the single text is still filled. Read back,
    // that pair gives one box with the default text and two blank ones.
    out["public_reply_text"] = texts.empty() ? Json(sentDefault.toStdString()) : texts.front();
    out["public_reply_texts"] = texts;
    // public_reply_texts before public_reply_text, as the backend lists them.
    Json ordered = Json::object();
    for (const char* key : {"enabled", "public_reply_enabled", "human_delay_enabled", "public_reply_texts", "public_reply_text"})
        ordered[key] = out[key];
    // Rules pass through as the form values hold them, or as an empty array when there are none.
    ordered["rules"] = values.value("rules", Json::array());
    return ordered;
}

QString InstagramCommentAutomationPage::savedText() const
{
    return pick(QStringLiteral("اتوماسیون کامنت ذخیره شد"), QStringLiteral("Comment automation saved"));
}

// Adds a part only for a count above zero, so a rule with one post and no attachments gives one
// part. English needs the singular for exactly one; the Persian wording is the same for any count.
QStringList InstagramCommentAutomationPage::ruleLineParts(const InstagramKeywordRuleDraft& rule) const
{
    QStringList parts;
    if (!rule.mediaIds.isEmpty())
        parts << AppFormatters::integer(rule.mediaIds.size()) + pick(QStringLiteral(" پست"), rule.mediaIds.size() == 1 ? QStringLiteral(" post") : QStringLiteral(" posts"));
    if (!rule.mediaItems.isEmpty())
        parts << AppFormatters::integer(rule.mediaItems.size()) + pick(QStringLiteral(" پیوست"), rule.mediaItems.size() == 1 ? QStringLiteral(" attachment") : QStringLiteral(" attachments"));
    return parts;
}

// An answer without a throttle object leaves the shown figures alone, unlike onStats, which clears
// them.
void InstagramCommentAutomationPage::onSaved(const Json& answer)
{
    const Json& limit = json::field(json::field(answer, "data"), "rate_limit");
    if (limit.is_object()) {
        m_rateLimit = limit;
        renderRateLimit();
    }
}

void InstagramCommentAutomationPage::onStats(const Json& stats)
{
    // A reload of the stats says what the throttle is now: without figures
    // there is none (the load alone puts the settings' own first).
    const Json& limit = json::field(stats, "rate_limit");
    m_rateLimit = limit.is_object() ? limit : Json::object();
    renderRateLimit();
}

// Persian digits are turned into English ones before the ID is used. A blank field gives an empty
// object, so no media_id key is added at all.
Json InstagramCommentAutomationPage::simulateExtra() const
{
    const QString media = AppFormatters::toEnDigits(m_simulateMedia->text()).trimmed();
    return media.isEmpty() ? Json::object() : Json{{"media_id", media.toStdString()}};
}

void InstagramCommentAutomationPage::renderSettings()
{
    m_boxesPart->setVisible(m_publicReply->isChecked());
    // empty() is true for null as well as for an empty array, so the note also shows when the
    // stats hold a null list.
    m_noRecipients->setVisible(json::field(stats(), "recipients").empty());
    renderRateLimit();
}

// Draws the card from m_rateLimit alone. With an empty object it reads 0 of 750, an empty bar and
// the general note about the cap.
void InstagramCommentAutomationPage::renderRateLimit()
{
    const QString used = wholeText(json::field(m_rateLimit, "used_this_hour"), 0);
    const QString limit = wholeText(json::field(m_rateLimit, "limit"), 750);
    m_rateLine->setText(AppFormatters::isFa() ? used + QStringLiteral(" از ") + limit + QStringLiteral(" فراخوانی در این ساعت")
                                              : used + QStringLiteral(" of ") + limit + QStringLiteral(" calls this hour"));
    // The bar follows the percent field and is not worked out from the two counts: 42.57 sets it
    // to 425 of 1000. The bounds matter because QProgressBar ignores a value outside its range.
    const double percent = json::clamped(json::field(m_rateLimit, "percent"), 0, 100).value_or(0);
    m_rateBar->setValue(int(percent * 10));
    const bool paused = json::field(m_rateLimit, "is_paused") == Json(true);
    if (paused) {
        const Json& until = json::field(m_rateLimit, "paused_until");
        // A null end time is worded as the next hour; another value is shown as json::text gives
        // it.
        const QString end = until.is_null() ? pick(QStringLiteral("ساعت بعد"), QStringLiteral("the next hour")) : json::text(until);
        m_rateNote->setText(pick(QStringLiteral("اتوماسیون تا "), QStringLiteral("Automation is paused until ")) + end
                            + pick(QStringLiteral(" متوقف است. Meta توصیه می‌کند در حالت throttle درخواست جدید نفرستید."),
                                   QStringLiteral(". Meta recommends not sending new requests while throttled.")));
    } else {
        m_rateNote->setText(pick(QStringLiteral("سقف Meta فقط برای Private Reply کامنت (نه دایرکت عادی): ۷۵۰ در ساعت به‌ازای هر حساب. هر کلیدواژه حداکثر یک‌بار در ۲۴ ساعت برای هر کاربر."),
                                 QStringLiteral("Meta’s cap is only for comment Private Replies (not regular DMs): 750 per hour per account. Each keyword "
                                                "at most once per 24 hours per user.")));
    }
    const AppColors& colors = AppContext::of(this).colors();
    QColor tint = paused ? colors.errorContainer : colors.surfaceContainerHighest;
    m_rateCard->setProperty("paused", paused);
    // QLabel is itself a QFrame, so the selector names the card; a bare QFrame rule would paint
    // the labels inside it too.
    m_rateCard->setStyleSheet(QStringLiteral("QFrame#rateLimitCard { background: %1; border-radius: 12px; }").arg(tint.name()));
}

} // namespace orvanta::channels
