/*
 * Lets the user edit one keyword rule in a sheet and hands the result back to the awaiting caller.
 * The constructor copies the incoming rule into m_draft, builds the widgets once and then sets
 * their state from the draft. Chips, check boxes and the pack box write to m_draft at once, while
 * the keyword, the reply text and the follow text are read from their fields on save. Saving runs
 * validate() first, then normalized(), which merges those texts and drops the data that the chosen
 * reply type does not use, and closes the sheet with that rule.
 */
#include "features/channels/widgets/instagram_keyword_rule_editor.h"

#include "core/api/answer_reader.h"
#include "core/widgets/app_context.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/instagram_media_attach_field.h"
#include "core/widgets/form_section_title.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/reveal.h"
#include "core/widgets/search_field.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/instagram_cursor_paging.h"
#include "features/channels/widgets/instagram_post_row_delegate.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Shared limit: addQuickReply() refuses a new entry once 13 exist, and refreshQuickReplies() hides
// the input row at the same count, so both must use this constant.
constexpr int maxQuickReplies = 13;

using keyword_text::pick;

// A multi-line field that shows `lines` lines.
QPlainTextEdit* multiLine(int lines, QWidget* parent)
{
    // Tab moves to the next control instead of typing a tab character, so the form stays usable by
    // keyboard. The fixed height is the line spacing times the lines plus 18: with a spacing of
    // 20, three lines give 78 pixels.
    auto* field = new QPlainTextEdit(parent);
    field->setTabChangesFocus(true);
    followTypedDirection(field);
    const int height = field->fontMetrics().lineSpacing() * lines + 18;
    field->setFixedHeight(height);
    return field;
}

// Keeps a plain text field within `limit` characters.
void limitLength(QPlainTextEdit* field, int limit)
{
    // Cuts after the change has happened, so pasted text is shortened too: 305 characters pasted
    // into an empty field with a limit of 300 leave the first 300.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, limit] {
        const QString text = field->toPlainText();
        if (text.size() <= limit)
            return;
        // Without the blocker, setPlainText() would emit textChanged again from inside its own
        // handler. Slots connected after this one still run for the outer signal and read the
        // shortened text.
        QSignalBlocker block(field);
        field->setPlainText(text.left(limit));
        // Setting the whole text puts the cursor back at the start, so it is moved to the end to
        // let typing go on there.
        QTextCursor cursor = field->textCursor();
        cursor.movePosition(QTextCursor::End);
        field->setTextCursor(cursor);
    });
}

} // namespace

KeywordRulePickers defaultKeywordRulePickers()
{
    // A missing result and a result without a product both come back as nullopt, so the caller has
    // one case to handle for "nothing picked".
    return {.product = [](QWidget* context, SessionState& session) -> QCoro::Task<std::optional<Json>> {
                const std::optional<InboxCatalogPickResult> picked = co_await showInboxCatalogPicker(context, session, true);
                co_return picked ? picked->product : std::nullopt;
            },
            .showcase = [](QWidget* context, SessionState& session, QList<qint64> selected) -> QCoro::Task<std::optional<Json>> {
                const std::optional<InboxCatalogPickResult> picked =
                    co_await showInboxVitrinePicker(context, session, QStringLiteral("انتخاب محصولات ویترین"), selected);
                if (!picked || !picked->products)
                    co_return std::nullopt;
                // The products become one JSON array. A result with an empty product list gives an
                // empty array, not nullopt, which keeps "none selected" apart from "no selection
                // made".
                Json list = Json::array();
                for (const Json& product : *picked->products)
                    list.push_back(product);
                co_return list;
            }};
}

KeywordRulePickers& keywordRulePickers()
{
    // Created on the first call and kept for the life of the process. The reference is mutable, so
    // replacing a picker here affects every later caller that goes through this function.
    static KeywordRulePickers pickers = defaultKeywordRulePickers();
    return pickers;
}

// Keeps two copies of the rule: m_initial stays as it came in and m_draft takes the edits. build()
// must run before refresh(), because refresh() uses the widgets without null checks.
InstagramKeywordRuleEditor::InstagramKeywordRuleEditor(SessionState& session, const InstagramKeywordRuleDraft& initial, Options options,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_initial(initial)
    , m_options(std::move(options))
    , m_draft(initial.copy())
    , m_media(new PageState(this))
{
    setObjectName(QStringLiteral("keywordRuleEditor"));
    // A rule may carry only the id of its pack. The name is then looked up among the offered
    // packs; if none has that id, the name stays as it was.
    if (m_draft.vitrineId && (!m_draft.vitrineName || m_draft.vitrineName->isEmpty())) {
        for (const InstagramVitrinePackOption& pack : m_options.vitrinePacks) {
            if (pack.id == *m_draft.vitrineId) {
                m_draft.vitrineName = pack.name;
                break;
            }
        }
    }
    // With no packs to offer, the pack mode would leave validate() asking for a choice that the
    // pack box cannot give, so the editor starts in products mode.
    if (m_options.vitrinePacks.isEmpty())
        m_draft.vitrinePickMode = InstagramVitrinePickMode::products;
    build();
    refresh();
}

InstagramKeywordRuleEditor::~InstagramKeywordRuleEditor()
{
    // The footer lives in the sheet's frame; a sheet never shown still owns it.
    if (m_footer && !m_footer->parent())
        delete m_footer;
}

// Decided by the rule as it was opened, not by the draft, so typing a keyword does not turn a new
// rule into an edited one. A keyword of spaces only counts as new.
QString InstagramKeywordRuleEditor::title() const
{
    return m_initial.keyword.trimmed().isEmpty() ? pick(QStringLiteral("قانون جدید"), QStringLiteral("New rule"))
                                                 : pick(QStringLiteral("ویرایش قانون"), QStringLiteral("Edit rule"));
}

void InstagramKeywordRuleEditor::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    QLabel* note = ui::mutedLabel(pick(QStringLiteral("سه بخش: مشتری چه بنویسد، چه پاسخی برود، و گزینه‌های اضافه."),
                                       QStringLiteral("Three parts: what the customer writes, what reply is sent, and extra options.")),
                                  ui::TextStyle::bodySmall, this);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addWidget(new FormSectionTitle(pick(QStringLiteral("۱) کلیدواژه"), QStringLiteral("1) Keyword")),
                                           pick(QStringLiteral("اگر مشتری این کلمه را نوشت…"), QStringLiteral("If the customer writes this word…")),
                                           this));
    column->addWidget(ui::fieldLabel(pick(QStringLiteral("کلیدواژه"), QStringLiteral("Keyword")), this));
    // Nothing here copies the typed keyword into m_draft. validate() and normalized() read it from
    // this field, so the draft's own keyword can be out of date while the sheet is open.
    m_keyword = new QLineEdit(m_draft.keyword, this);
    m_keyword->setObjectName(QStringLiteral("ruleKeyword"));
    m_keyword->setPlaceholderText(pick(QStringLiteral("مثلاً قیمت یا آیفون"), QStringLiteral("e.g. price or iPhone")));
    column->addWidget(m_keyword);
    m_enabled = new QCheckBox(pick(QStringLiteral("فعال"), QStringLiteral("On")), this);
    m_enabled->setObjectName(QStringLiteral("ruleEnabled"));
    m_enabled->setChecked(m_draft.enabled);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { m_draft.enabled = on; });
    column->addWidget(m_enabled);

    column->addWidget(new FormSectionTitle(pick(QStringLiteral("۲) نوع پاسخ"), QStringLiteral("2) Reply type")),
                                           pick(QStringLiteral("متن، یک محصول، یا ویترین چندمحصولی"),
                                                QStringLiteral("Text, a single product, or a multi-product showcase")),
                                           this));
    column->addWidget(buildReply());
    // buildMore() creates m_more, so it has to run before the section is added to the column.
    buildMore();
    column->addWidget(m_more);
    column->addStretch(1);

    // Made without a parent because it belongs in the sheet's frame rather than in this column;
    // showInstagramKeywordRuleEditor() passes it on through footer().
    m_footer = new QWidget;
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(16, 8, 16, 12);
    QPushButton* cancel = ui::button(pick(QStringLiteral("انصراف"), QStringLiteral("Cancel")), ui::ButtonKind::text, {}, m_footer);
    cancel->setObjectName(QStringLiteral("ruleCancel"));
    QPushButton* save = ui::button(pick(QStringLiteral("ذخیره قانون"), QStringLiteral("Save rule")), ui::ButtonKind::filled, {}, m_footer);
    save->setObjectName(QStringLiteral("ruleSave"));
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(save);
    // Closes without passing a rule, so the edits in m_draft are dropped with the editor.
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheet(this); });
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
}

// Creates the controls of all three reply types up front. refresh() later shows the part that fits
// the chosen type, so switching types never rebuilds widgets or loses what they hold.
QWidget* InstagramKeywordRuleEditor::buildReply()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* types = new QHBoxLayout;
    // The order matters: typeButton() and refresh() use int(type) as the index into m_typeButtons,
    // so the entries must follow the numeric order of the enum, starting at 0.
    const std::pair<InstagramReplyType, QString> choices[] = {
        {InstagramReplyType::text, pick(QStringLiteral("متن"), QStringLiteral("Text"))},
        {InstagramReplyType::product, pick(QStringLiteral("یک محصول"), QStringLiteral("One product"))},
        {InstagramReplyType::vitrine, pick(QStringLiteral("ویترین"), QStringLiteral("Showcase"))}};
    for (const auto& [type, text] : choices) {
        QPushButton* chip = ui::choiceChip(text, false, box);
        chip->setObjectName(QStringLiteral("replyType%1").arg(int(type)));
        // The type is captured by value, as the loop variable is gone by the time the chip is
        // clicked.
        connect(chip, &QPushButton::clicked, this, [this, type] { setReplyType(type); });
        types->addWidget(chip);
        m_typeButtons.append(chip);
    }
    types->addStretch(1);
    column->addLayout(types);

    m_productPart = new QWidget(box);
    auto* product = new QHBoxLayout(m_productPart);
    product->setContentsMargins(0, 0, 0, 0);
    m_productButton = ui::button({}, ui::ButtonKind::outlined, QStringLiteral("storefront"), m_productPart);
    m_productButton->setObjectName(QStringLiteral("pickProduct"));
    connect(m_productButton, &QPushButton::clicked, this, [this] { launch(this, pickProduct()); });
    m_removeProduct = ui::button(pick(QStringLiteral("حذف محصول"), QStringLiteral("Remove product")), ui::ButtonKind::text, {}, m_productPart);
    m_removeProduct->setObjectName(QStringLiteral("removeProduct"));
    connect(m_removeProduct, &QPushButton::clicked, this, [this] {
        // The single product and the showcase share productIds and productNames, so this also
        // empties a showcase selection. Both the id and the list must go, since validate() accepts
        // either one as a chosen product.
        m_draft.productId.reset();
        m_draft.productName.reset();
        m_draft.productIds.clear();
        m_draft.productNames.clear();
        refresh();
    });
    product->addWidget(m_productButton);
    product->addWidget(m_removeProduct);
    product->addStretch(1);
    column->addWidget(m_productPart);

    m_showcasePart = new QWidget(box);
    auto* showcase = new QVBoxLayout(m_showcasePart);
    showcase->setContentsMargins(0, 0, 0, 0);
    m_packChoice = new QWidget(m_showcasePart);
    auto* modes = new QHBoxLayout(m_packChoice);
    modes->setContentsMargins(0, 0, 0, 0);
    m_fromPack = ui::choiceChip(pick(QStringLiteral("از بسته آماده"), QStringLiteral("From ready pack")), false, m_packChoice);
    m_fromPack->setObjectName(QStringLiteral("fromPack"));
    m_fromProducts = ui::choiceChip(pick(QStringLiteral("انتخاب محصولات"), QStringLiteral("Select products")), false, m_packChoice);
    m_fromProducts->setObjectName(QStringLiteral("fromProducts"));
    connect(m_fromPack, &QPushButton::clicked, this, [this] { setPickMode(InstagramVitrinePickMode::pack); });
    connect(m_fromProducts, &QPushButton::clicked, this, [this] { setPickMode(InstagramVitrinePickMode::products); });
    modes->addWidget(m_fromPack);
    modes->addWidget(m_fromProducts);
    modes->addStretch(1);
    showcase->addWidget(m_packChoice);
    m_packBox = new QComboBox(m_showcasePart);
    m_packBox->setObjectName(QStringLiteral("packBox"));
    m_packBox->setPlaceholderText(pick(QStringLiteral("بسته ویترین"), QStringLiteral("Showcase pack")));
    {
        QSignalBlocker block(m_packBox);
        for (const InstagramVitrinePackOption& pack : m_options.vitrinePacks)
            m_packBox->addItem(pack.name, pack.id);
        // Index -1 means no current entry, which lets the placeholder show instead of the first
        // pack looking chosen.
        m_packBox->setCurrentIndex(-1);
    }
    // activated comes only from the user's own choice, so setting the index from code leaves the
    // draft alone. The items were added in the order of vitrinePacks, which is why the index can
    // be used in that list directly.
    connect(m_packBox, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_options.vitrinePacks.size())
            return;
        m_draft.vitrineId = m_options.vitrinePacks.at(index).id;
        m_draft.vitrineName = m_options.vitrinePacks.at(index).name;
    });
    showcase->addWidget(m_packBox);
    m_productChips = new QWidget(m_showcasePart);
    m_productChipLayout = new FlowLayout(m_productChips);
    showcase->addWidget(m_productChips);
    m_showcaseButton = ui::button({}, ui::ButtonKind::outlined, QStringLiteral("add"), m_showcasePart);
    m_showcaseButton->setObjectName(QStringLiteral("pickShowcase"));
    connect(m_showcaseButton, &QPushButton::clicked, this, [this] { launch(this, pickShowcase()); });
    showcase->addWidget(m_showcaseButton, 0, Qt::AlignLeading);
    column->addWidget(m_showcasePart);

    // Left empty here; refresh() gives it the text that fits the reply type.
    m_customLabel = ui::fieldLabel({}, box);
    column->addWidget(m_customLabel);
    // One field serves all three reply types as the reply, the extra text or the intro. What was
    // typed therefore survives a change of type.
    m_custom = multiLine(3, box);
    m_custom->setObjectName(QStringLiteral("ruleCustomText"));
    m_custom->setPlainText(m_draft.customText.value_or(QString()));
    column->addWidget(m_custom);
    return box;
}

// Builds the collapsible third section. The quick reply and post parts are added only when their
// options are on, so their widgets do not exist otherwise and code that touches them has to allow
// for that.
void InstagramKeywordRuleEditor::buildMore()
{
    // The subtitle names just the parts this editor offers; with both options off it lists
    // followers only and attachments.
    QStringList holds{pick(QStringLiteral("فقط فالوور"), QStringLiteral("Followers only")), pick(QStringLiteral("پیوست"), QStringLiteral("Attachments"))};
    if (m_options.showQuickReplies)
        holds << pick(QStringLiteral("دکمه‌های سریع"), QStringLiteral("Quick replies"));
    if (m_options.showPostScope)
        holds << pick(QStringLiteral("محدود به پست"), QStringLiteral("Limited to posts"));
    m_more = new ExpansionSection(pick(QStringLiteral("۳) گزینه‌های بیشتر"), QStringLiteral("3) More options")),
                                  holds.join(QStringLiteral(" · ")), this);
    m_more->setObjectName(QStringLiteral("moreOptions"));
    QVBoxLayout* column = m_more->body();

    const KeywordSwitchRow follow = keywordSwitchRow(
        pick(QStringLiteral("اجباری کردن فالو (اختیاری)"), QStringLiteral("Require follow (optional)")),
        pick(QStringLiteral("خاموش = پاسخ برای همه. روشن = فقط بعد از فالو و زدن «دنبال کردم»"),
             QStringLiteral("Off = reply to everyone. On = only after they follow and tap “I followed”")),
        QStringLiteral("requireFollow"), m_more);
    m_follow = follow.check;
    // Set before the toggled handler is connected, so it does not run for the initial value. The
    // first visibility of m_followPart comes from refresh() in the constructor.
    m_follow->setChecked(m_draft.requireFollow);
    column->addWidget(follow.widget);
    m_followPart = new QWidget(m_more);
    auto* followColumn = new QVBoxLayout(m_followPart);
    followColumn->setContentsMargins(0, 0, 0, 0);
    followColumn->addWidget(ui::fieldLabel(pick(QStringLiteral("متن درخواست فالو (اختیاری)"), QStringLiteral("Follow request text (optional)")),
                                           m_followPart));
    m_followText = multiLine(2, m_followPart);
    m_followText->setObjectName(QStringLiteral("followText"));
    m_followText->setPlaceholderText(pick(QStringLiteral("لطفا ابتدا صفحه ما را دنبال کنید. بعد از دنبال کردن، روی دکمه زیر کلیک کنید."),
                                          QStringLiteral("Please follow our page first. After following, tap the button below.")));
    m_followText->setPlainText(m_draft.followRequiredText.value_or(QString()));
    // Must be connected before the counter below. Slots run in connection order, so after a paste
    // that is too long the counter sees the shortened text and shows 300, not the longer length.
    limitLength(m_followText, 300);
    followColumn->addWidget(m_followText);
    auto* followCount = ui::mutedLabel({}, ui::TextStyle::labelSmall, m_followPart);
    followCount->setAlignment(Qt::AlignTrailing);
    followColumn->addWidget(followCount);
    const auto countFollow = [this, followCount] {
        followCount->setText(lengthCounter(m_followText->toPlainText().size(), 300));
    };
    connect(m_followText, &QPlainTextEdit::textChanged, followCount, countFollow);
    // Called once by hand, because the text was set before the counter was connected and no signal
    // will report it.
    countFollow();
    column->addWidget(m_followPart);
    // Hiding the part keeps its text, and normalized() saves that text whether the switch is on or
    // off, so turning it off and on again loses nothing.
    connect(m_follow, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.requireFollow = on;
        m_followPart->setVisible(on);
    });

    m_attach = new InstagramMediaAttachField(m_session, nullptr, pick(QStringLiteral("پیوست‌ها"), QStringLiteral("Attachments")),
                                             pick(QStringLiteral("حداکثر ۵ فایل بعد از متن."), QStringLiteral("Up to 5 files after the text.")), 5,
                                             m_more);
    m_attach->setObjectName(QStringLiteral("ruleAttachments"));
    m_attach->setItems(m_draft.mediaItems);
    // Each edit replaces the whole list in the draft. validate() relies on this, because an
    // attachment alone is enough for a text reply.
    connect(m_attach, &InstagramMediaAttachField::itemsEdited, this,
            [this](const QList<InstagramMediaItem>& items) { m_draft.mediaItems = items; });
    column->addWidget(m_attach);

    if (m_options.showQuickReplies)
        buildQuickReplies(column);
    if (m_options.showPostScope) {
        buildPostScope(column);
        // The loading starts when the section opens, not when the editor is built, and is launched
        // again on each later opening.
        connect(m_more, &ExpansionSection::expandedChanged, this, [this](bool expanded) {
            if (expanded)
                launch(this, ensureRecentMedia());
        });
    }
}

// Called from buildMore() only when quick replies are offered. The field and chip layout made here
// are what addQuickReply() and refreshQuickReplies() test for null.
void InstagramKeywordRuleEditor::buildQuickReplies(QVBoxLayout* column)
{
    column->addWidget(ui::label(pick(QStringLiteral("دکمه‌های سریع"), QStringLiteral("Quick replies")), ui::TextStyle::titleSmall, m_more));
    QLabel* note = ui::mutedLabel(pick(QStringLiteral("متن دکمه باید همان کلیدواژهٔ دیگر یا دستور («سفارش»، «پیگیری»…) باشد."),
                                       QStringLiteral("Button text must match another keyword or a command (“order”, “track”…).")),
                                  ui::TextStyle::bodySmall, m_more);
    note->setWordWrap(true);
    column->addWidget(note);
    m_qrWarning = new QFrame(m_more);
    m_qrWarning->setObjectName(QStringLiteral("quickReplyWarning"));
    // The selector names this one frame, so the yellow background and rounded corners do not
    // spread to the label inside it, which a bare rule would allow.
    m_qrWarning->setStyleSheet(QStringLiteral("QFrame#quickReplyWarning { background: rgba(255, 193, 7, 64); border-radius: 8px; }"));
    auto* warning = new QVBoxLayout(m_qrWarning);
    QLabel* warningText = ui::label(pick(QStringLiteral("بعضی دکمه‌ها با کلیدواژه یا دستور شناخته‌شده جور نیستند و ممکن است جواب نگیرند."),
                                         QStringLiteral("Some buttons don’t match a known keyword or command and may not get a reply.")),
                                    ui::TextStyle::bodySmall, m_qrWarning);
    warningText->setWordWrap(true);
    warning->addWidget(warningText);
    column->addWidget(m_qrWarning);
    auto* chips = new QWidget(m_more);
    m_qrChips = new FlowLayout(chips);
    column->addWidget(chips);
    m_qrAddRow = new QWidget(m_more);
    auto* row = new QHBoxLayout(m_qrAddRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_qrField = new QLineEdit(m_qrAddRow);
    m_qrField->setObjectName(QStringLiteral("quickReplyField"));
    m_qrField->setPlaceholderText(pick(QStringLiteral("متن دکمه جدید"), QStringLiteral("New button text")));
    // Limits what can be typed to 20 characters; addQuickReply() itself does not check the length.
    m_qrField->setMaxLength(20);
    QPushButton* add = ui::button(pick(QStringLiteral("افزودن"), QStringLiteral("Add")), ui::ButtonKind::tonal, {}, m_qrAddRow);
    add->setObjectName(QStringLiteral("quickReplyAdd"));
    connect(add, &QPushButton::clicked, this, &InstagramKeywordRuleEditor::addQuickReply);
    // Enter and the button share one slot, so the limit and the empty check hold for both ways of
    // adding.
    connect(m_qrField, &QLineEdit::returnPressed, this, &InstagramKeywordRuleEditor::addQuickReply);
    row->addWidget(m_qrField, 1);
    row->addWidget(add);
    column->addWidget(m_qrAddRow);
}

QPushButton* InstagramKeywordRuleEditor::typeButton(InstagramReplyType type) const
{
    // value() returns null for an index outside the list instead of asserting, so callers get a
    // null button for an unknown type.
    return m_typeButtons.value(int(type));
}

void InstagramKeywordRuleEditor::setReplyType(InstagramReplyType type)
{
    // Only the type changes. The product, pack and texts of the other types stay in the draft, so
    // the user can switch back; normalized() removes the unused ones on save.
    m_draft.replyType = type;
    refresh();
}

void InstagramKeywordRuleEditor::setPickMode(InstagramVitrinePickMode mode)
{
    // The pack and the selected products are both kept while switching modes; the mode decides
    // which of them validate() demands and normalized() saves.
    m_draft.vitrinePickMode = mode;
    refresh();
}

// Brings the widgets in line with m_draft and is the step to run after changing the reply type,
// pick mode or product from code. It does not write the draft back into the text fields, so typed
// text is not overwritten.
void InstagramKeywordRuleEditor::refresh()
{
    for (int i = 0; i < m_typeButtons.size(); ++i)
        ui::setChipSelected(m_typeButtons.at(i), int(m_draft.replyType) == i);
    const InstagramReplyType type = m_draft.replyType;
    m_productPart->setVisible(type == InstagramReplyType::product);
    m_showcasePart->setVisible(type == InstagramReplyType::vitrine);
    switch (type) {
    case InstagramReplyType::text:
        m_customLabel->setText(pick(QStringLiteral("متن پاسخ"), QStringLiteral("Reply text")));
        m_custom->setPlaceholderText(pick(QStringLiteral("پیامی که برای مشتری ارسال می‌شود"), QStringLiteral("Message sent to the customer")));
        break;
    case InstagramReplyType::product:
        m_customLabel->setText(pick(QStringLiteral("متن اضافه (اختیاری)"), QStringLiteral("Extra text (optional)")));
        m_custom->setPlaceholderText({});
        break;
    case InstagramReplyType::vitrine:
        m_customLabel->setText(pick(QStringLiteral("متن مقدمه (اختیاری)"), QStringLiteral("Intro text (optional)")));
        m_custom->setPlaceholderText({});
        break;
    }
    m_followPart->setVisible(m_draft.requireFollow);
    refreshProducts();
    refreshQuickReplies();
    refreshPosts();
}

// Feeds the warning frame only. validate() does not ask it, so a rule with an unmatched button can
// still be saved.
bool InstagramKeywordRuleEditor::hasUnmatchedQuickReply() const
{
    if (!m_options.showQuickReplies)
        return false;
    for (const InstagramQuickReply& reply : m_draft.quickReplies) {
        if (!isKnownQuickReplyPayload(reply.payload, m_options.knownPayloads))
            return true;
    }
    return false;
}

void InstagramKeywordRuleEditor::addQuickReply()
{
    // The field is null when quick replies are not offered, and this check must come before any
    // use of it.
    if (!m_qrField || m_draft.quickReplies.size() >= maxQuickReplies)
        return;
    const QString text = m_qrField->text().trimmed();
    if (text.isEmpty())
        return;
    // The typed text becomes both label and payload. Typing "price" gives a button that reads
    // "price", and that same word is what gets compared with knownPayloads.
    m_draft.quickReplies.append({text, text});
    m_qrField->clear();
    refreshQuickReplies();
    // The chips grew above the field: keep the field in view for the next one.
    if (m_qrAddRow->isVisibleTo(this)) {
        m_qrField->setFocus();
        ui::revealWhenLaidOut(m_qrAddRow);
    } else {
        // Reached when the input row is hidden, as after the 13th reply, where there is no field
        // left to focus and the chips are brought into view instead.
        ui::revealWhenLaidOut(m_qrChips->parentWidget());
    }
}

void InstagramKeywordRuleEditor::refreshQuickReplies()
{
    if (!m_qrChips)
        return;
    // Rebuilds the chips from scratch so that each one's index matches the list again. A taken
    // item no longer belongs to the layout and does not own its widget, so both are deleted.
    while (QLayoutItem* item = m_qrChips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_draft.quickReplies.size(); ++i) {
        m_qrChips->addWidget(ui::removableChip(m_draft.quickReplies.at(i).label, this, [this, i] {
            // A chip lives on until the queued rebuild, so its index can be out of date. With
            // three replies, a second click on the last chip still carries 2 while the size is
            // already 2, and is ignored.
            if (i < m_draft.quickReplies.size())
                m_draft.quickReplies.removeAt(i);
            // The rebuild deletes the chip whose click is being handled right now. Queuing it lets
            // that handler return first; a direct call would destroy the sender in the middle of
            // its own signal.
            QMetaObject::invokeMethod(this, [this] { refreshQuickReplies(); }, Qt::QueuedConnection);
        }));
    }
    m_qrWarning->setVisible(hasUnmatchedQuickReply());
    m_qrAddRow->setVisible(m_draft.quickReplies.size() < maxQuickReplies);
}

// Returns the first problem found, or nullopt when the rule can be saved. It reads the live text
// fields and the draft together, and changes neither.
std::optional<QString> InstagramKeywordRuleEditor::validate() const
{
    if (m_keyword->text().trimmed().isEmpty())
        return pick(QStringLiteral("کلیدواژه را بنویسید"), QStringLiteral("Enter a keyword"));
    const InstagramReplyType type = m_draft.replyType;
    if (type == InstagramReplyType::vitrine && m_draft.vitrinePickMode == InstagramVitrinePickMode::pack
        && (!m_draft.vitrineId || m_draft.vitrineId->isEmpty()))
        return pick(QStringLiteral("یک بسته ویترین انتخاب کنید"), QStringLiteral("Select a showcase pack"));
    if (type == InstagramReplyType::vitrine && m_draft.vitrinePickMode == InstagramVitrinePickMode::products && m_draft.productIds.isEmpty())
        return pick(QStringLiteral("حداقل یک محصول برای ویترین انتخاب کنید"), QStringLiteral("Select at least one product for the showcase"));
    // Spaces alone do not count as a reply, but one attachment makes the text optional.
    if (type == InstagramReplyType::text && m_custom->toPlainText().trimmed().isEmpty() && m_draft.mediaItems.isEmpty())
        return pick(QStringLiteral("متن پاسخ یا پیوست لازم است"), QStringLiteral("Reply text or an attachment is required"));
    // A product may be held as productId alone or in productIds, and either is accepted. This
    // check is what lets normalized() take the first entry of the list.
    if (type == InstagramReplyType::product && !m_draft.productId && m_draft.productIds.isEmpty())
        return pick(QStringLiteral("یک محصول انتخاب کنید"), QStringLiteral("Select a product"));
    return std::nullopt;
}

// Builds the rule to save on a copy, so the draft keeps the data of the other reply types. Call it
// only after validate() has passed, since the product case needs at least one product.
InstagramKeywordRuleDraft InstagramKeywordRuleEditor::normalized() const
{
    InstagramKeywordRuleDraft rule = m_draft.copy();
    rule.keyword = m_keyword->text().trimmed();
    const QString custom = m_custom->toPlainText().trimmed();
    // Blank text is saved as no value rather than as an empty string; the follow text gets the
    // same treatment.
    rule.customText = custom.isEmpty() ? std::nullopt : std::optional(custom);
    const QString follow = m_followText->toPlainText().trimmed();
    rule.followRequiredText = follow.isEmpty() ? std::nullopt : std::optional(follow);
    const auto clearProducts = [&rule] {
        rule.productId.reset();
        rule.productName.reset();
        rule.productIds.clear();
        rule.productNames.clear();
    };
    switch (rule.replyType) {
    case InstagramReplyType::vitrine:
        // Pack and products exclude each other: pack mode clears the product fields and keeps
        // vitrineId, the other mode does the reverse.
        if (rule.vitrinePickMode == InstagramVitrinePickMode::pack) {
            clearProducts();
        } else {
            rule.vitrineId.reset();
            rule.vitrineName.reset();
            // The full list is kept and the single fields repeat its first entry: ids 7 and 9 give
            // productId 7 while productIds stays 7, 9.
            if (!rule.productIds.isEmpty()) {
                rule.productId = rule.productIds.first();
                rule.productName = rule.productNames.isEmpty() ? std::nullopt : std::optional(rule.productNames.first());
            }
        }
        break;
    case InstagramReplyType::product: {
        rule.vitrineId.reset();
        rule.vitrineName.reset();
        // Turns a rule that has only productId into list form, so the lines below can work from
        // the list in both cases.
        if (rule.productIds.isEmpty() && rule.productId) {
            rule.productIds = {*rule.productId};
            rule.productNames = rule.productName ? QStringList{*rule.productName} : QStringList();
        }
        // One product is kept. After a switch from a showcase holding 7 and 9, productId becomes 7
        // and productIds just 7. The list must not be empty here, which validate() and the step
        // above ensure.
        const qint64 first = rule.productIds.first();
        const std::optional<QString> name = rule.productNames.isEmpty() ? std::nullopt : std::optional(rule.productNames.first());
        rule.productId = first;
        rule.productName = name;
        rule.productIds = {first};
        rule.productNames = name ? QStringList{*name} : QStringList();
        break;
    }
    case InstagramReplyType::text:
        clearProducts();
        rule.vitrineId.reset();
        rule.vitrineName.reset();
        break;
    }
    return rule;
}

// On a problem the sheet stays open with the message shown and the result is false, so the user
// can correct the entry. On success the rule travels out as the sheet's result.
bool InstagramKeywordRuleEditor::submit()
{
    if (const std::optional<QString> problem = validate()) {
        SnackBarHost::of(this)->show(*problem);
        return false;
    }
    closeSheet(this, QVariant::fromValue(normalized()));
    return true;
}

// The rule and the lists are taken by value because the coroutine suspends while the sheet is
// open. The session is a reference, so it must outlive the sheet.
OwnedTask<std::optional<InstagramKeywordRuleDraft>> showInstagramKeywordRuleEditor(
    QWidget* context, SessionState& session, InstagramKeywordRuleDraft initial, QStringList knownPayloads, bool showPostScope,
    bool showQuickReplies, QList<InstagramVitrinePackOption> vitrinePacks)
{
    auto* editor = new InstagramKeywordRuleEditor(
        session, initial,
        {.knownPayloads = knownPayloads, .showPostScope = showPostScope, .showQuickReplies = showQuickReplies, .vitrinePacks = vitrinePacks});
    // The frame receives the editor and its footer separately, which is how the save and cancel
    // buttons end up outside the form's own column.
    auto* frame = new AppFormSheet(editor->title(), editor, editor->footer());
    frame->setObjectName(QStringLiteral("keywordRuleSheet"));
    const QVariant result = co_await showAppFormSheet(context, frame);
    // submit() wraps an InstagramKeywordRuleDraft in the variant, so the type tested here must
    // stay the same as there. A result that cannot be converted, as after cancel, gives nullopt.
    if (!result.canConvert<InstagramKeywordRuleDraft>())
        co_return std::nullopt;
    co_return result.value<InstagramKeywordRuleDraft>();
}

} // namespace orvanta::channels
