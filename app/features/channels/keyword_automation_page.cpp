/*
 * Runs an editor for a list of keyword rules, with send figures, recipients and suggestions beside
 * it. load() fetches four answers, readAll() checks and converts them without touching the page,
 * and applyLoaded() moves the result into the members and the form, from which the render methods
 * draw. Edits made here go through setRules(), which changes the rules, their identity keys and
 * the form's "rules" value together, and save() then sends the form's values. The figures can also
 * be refreshed alone through reloadStats(), which happens after each successful save too. The
 * constructor makes the content and the form first; buildActions() is a separate step that relies
 * on both.
 */
#include "features/channels/keyword_automation_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/reveal.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/instagram_keyword_rule_editor.h"
#include "features/channels/widgets/keyword_form_parts.h"
#include "features/channels/widgets/keyword_rule_row_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

const QString statsQueryPage = QStringLiteral("1");
const QString statsQueryPerPage = QStringLiteral("20");

// The page load and the refresh both use this query, so a refresh replaces the recipients with the
// same slice: page 1, with 20 asked for per page.
GetOptions statsQuery()
{
    return {.query = Query{{QStringLiteral("page"), statsQueryPage}, {QStringLiteral("per_page"), statsQueryPerPage}}};
}

// "data" as a list, or the list under its "items"; missing is empty; any other shape is unreadable.
Json vitrineItems(const Json& answer)
{
    const Json& data = json::field(answer, "data");
    if (data.is_null())
        return Json::array();
    if (data.is_array())
        return data;
    if (data.is_object()) {
        const Json& items = json::field(data, "items");
        if (items.is_null())
            return Json::array();
        if (items.is_array())
            return items;
    }
    // Reached when "data" is a string, number or boolean, or when "items" is neither null nor a
    // list. The call has to throw, since no return follows it.
    answer::throwUnreadable();
}

// Gives an empty list when the field is null and throws when it is not a list. Elements that are
// not objects are left out, so a list of one object, a null and a 5 gives one recipient. readAll()
// and reloadStats() also call it just for the check and drop the result.
Json recipientsOf(const Json& stats)
{
    const Json& list = json::field(stats, "recipients");
    if (list.is_null())
        return Json::array();
    if (!list.is_array())
        answer::throwUnreadable();
    Json out = Json::array();
    for (const Json& item : list) {
        if (item.is_object())
            out.push_back(item);
    }
    return out;
}

// A figure that is missing, not a number or cannot be truncated shows as 0, so a chip has a value
// even before the first load. A fraction is cut, not rounded: 12.9 shows as 12.
QString statValue(const Json& stats, const char* key)
{
    const std::optional<double> value = json::number(json::field(stats, key));
    return AppFormatters::integer(value ? json::truncated(*value).value_or(0) : qint64(0));
}

} // namespace

// Creates the sections but adds none of them to m_column here, so this code does not settle their
// order in the column. The title and the embedded flag go to the page itself; the action buttons
// wait for buildActions().
KeywordAutomationPage::KeywordAutomationPage(SessionState& session, KeywordAutomationKind kind, const QString& title, bool embedded)
    : AppPage(title)
    , m_session(session)
    , m_kind(std::move(kind))
    , m_form(new EditSession(this))
    , m_statsState(new PageState(this))
    , m_simulateState(new PageState(this))
{
    setEmbedded(embedded);
    auto* content = new QWidget;
    // Two layers: only the inner widget scrolls. The outer layout stays a plain column so that
    // buildActions() can put a fixed title row above the scrolling part.
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    const QMargins pad = AppSpacing::pagePadding(this);
    m_column->setContentsMargins(pad);
    m_column->setSpacing(12);
    outer->addWidget(scrollingBody(inner, 1280), 1);
    setContent(content);

    // Registers the list under the key that setRules() writes and applyLoaded() tests for unsaved
    // edits. The three uses must keep the same name.
    m_form->bindValue(QStringLiteral("rules"), Json::array());
    // The answer is handed on first; the figures are then fetched again in the background.
    connect(m_form, &EditSession::saved, this, [this](const Json& answer) {
        onSaved(answer);
        launch(this, reloadStats());
    });
    connect(m_form, &EditSession::changed, this, [this] { render(); });
    connect(m_statsState, &PageState::notice, this, [this](const QString& message) { showSnack(message); });
    // renderStats() reads isFetching(), so this connection is what lets the refresh chip follow
    // the start and end of a fetch.
    connect(m_statsState, &PageState::changed, this, [this] { renderStats(); });

    m_conflictBox = new QFrame;
    m_conflictBox->setObjectName(QStringLiteral("keywordConflicts"));
    // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule would
    // also paint the label inside, a second tint over the first. An alpha of 64 out of 255 is
    // about a quarter opaque.
    m_conflictBox->setStyleSheet(QStringLiteral("QFrame#keywordConflicts { background: rgba(255, 193, 7, 64); border-radius: 8px; }"));
    auto* conflictRow = new QHBoxLayout(m_conflictBox);
    auto* conflictText = ui::label(pick(QStringLiteral("چند قانون کلیدواژهٔ تکراری دارند؛ طولانی‌ترین تطبیق برنده است."),
                                        QStringLiteral("Some keyword rules overlap; the longest match wins.")),
                                   ui::TextStyle::bodySmall, m_conflictBox);
    conflictText->setWordWrap(true);
    conflictRow->addWidget(conflictText);
    m_conflictBox->setVisible(false);

    buildStats();
    buildSimulator();
    buildRules();

    m_suggestionBox = new QWidget;
    auto* suggestionColumn = new QVBoxLayout(m_suggestionBox);
    suggestionColumn->setContentsMargins(0, 0, 0, 0);
    suggestionColumn->addWidget(ui::label(pick(QStringLiteral("پیشنهاد کلیدواژه"), QStringLiteral("Keyword suggestion")),
                                          ui::TextStyle::labelLarge, m_suggestionBox));
    auto* chips = new QWidget(m_suggestionBox);
    m_suggestionLayout = new FlowLayout(chips);
    suggestionColumn->addWidget(chips);
    m_suggestionBox->setVisible(false);
}

KeywordAutomationPage::~KeywordAutomationPage() = default;

// The language is read at the moment of the call. A text set once while building keeps that
// language until something sets it again, as renderStats() does for the refresh chip.
QString KeywordAutomationPage::pick(const QString& fa, const QString& en)
{
    return AppFormatters::isFa() ? fa : en;
}

// Of use only after buildActions() has created the button.
QPushButton* KeywordAutomationPage::saveButton() const
{
    return m_saveButton;
}

// Places the same two buttons in one of two spots: in the app bar for a page of its own, or in a
// title row at the top of the content when embedded. It needs the constructor's content layout and
// form to exist already.
void KeywordAutomationPage::buildActions(const QString& title, bool embedded)
{
    m_saveButton = new ui::BusyButton(pick(QStringLiteral("ذخیره"), QStringLiteral("Save")), ui::ButtonKind::text);
    m_saveButton->setObjectName(QStringLiteral("keywordSave"));
    m_form->setSaveButton(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { launch(this, save()); });

    m_copyButton = new QToolButton;
    m_copyButton->setObjectName(QStringLiteral("keywordCopyMenu"));
    m_copyButton->setIcon(ui::buttonGlyph(QStringLiteral("more_vert"), palette().color(QPalette::ButtonText), layoutDirection()));
    m_copyButton->setAutoRaise(true);
    m_copyButton->setPopupMode(QToolButton::InstantPopup);
    m_copyButton->setToolTip(pick(QStringLiteral("کپی قوانین"), QStringLiteral("Copy rules")));
    m_copyButton->setAccessibleName(m_copyButton->toolTip());
    // The glyph already says "more": no second arrow beside it.
    m_copyButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    // QToolButton::setMenu() does not take ownership, so the button is made the menu's parent and
    // deletes it.
    auto* menu = new QMenu(m_copyButton);
    QAction* copy = menu->addAction(m_kind.comment ? pick(QStringLiteral("کپی قوانین از دایرکت"), QStringLiteral("Copy rules from DMs"))
                                                   : pick(QStringLiteral("کپی قوانین از کامنت"), QStringLiteral("Copy rules from comments")));
    // The source is the opposite kind: a comment page copies from direct messages, any other page
    // from comments. The menu text above makes the same choice and must stay in step.
    copy->setData(m_kind.comment ? QStringLiteral("copy_dm") : QStringLiteral("copy_comment"));
    copy->setObjectName(QStringLiteral("keywordCopyAction"));
    connect(copy, &QAction::triggered, this, [this] { launch(this, copyFromOther()); });
    m_copyButton->setMenu(menu);
    m_copyButton->setEnabled(false);
    actions().guard(m_copyButton);
    // Copying needs a load that landed: it follows the page's state, not only render().
    connect(&state(), &PageState::changed, m_copyButton, [this] {
        // The same condition as in render(). If the two differed, the button's state would depend
        // on which of them ran last.
        m_copyButton->setEnabled(state().hasContent() && m_form->isLoaded() && !actions().isBusy());
    });

    if (!embedded) {
        appBar()->addActionWidget(m_copyButton);
        appBar()->addActionWidget(m_saveButton);
        return;
    }
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    const QMargins pad = AppSpacing::pagePadding(this);
    rowLayout->setContentsMargins(pad.left(), 12, pad.right(), 0);
    QLabel* heading = ui::label(title, ui::TextStyle::titleMedium, row);
    heading->setObjectName(QStringLiteral("embeddedTitle"));
    rowLayout->addWidget(heading, 1);
    rowLayout->addWidget(m_copyButton);
    rowLayout->addWidget(m_saveButton);
    // The cast holds because the constructor gave the content a QVBoxLayout. Index 0 puts the row
    // above the scroll area, so it does not scroll away with the rules.
    auto* outer = qobject_cast<QVBoxLayout*>(content()->layout());
    outer->insertWidget(0, row);
    // The title row stays while the page loads or failed: it lives above the states.
    setStatesInContent(false);
}

QWidget* KeywordAutomationPage::introLabel(const QString& text)
{
    QLabel* intro = ui::mutedLabel(text, ui::TextStyle::bodySmall);
    intro->setWordWrap(true);
    intro->setObjectName(QStringLiteral("keywordIntro"));
    return intro;
}

// Leaves the chip row empty for addStatChip() to fill. The recipient rows get a widget and layout
// of their own, so renderStats() can clear them without touching the rest of the section.
void KeywordAutomationPage::buildStats()
{
    m_statsChips = new QWidget;
    m_statsLayout = new FlowLayout(m_statsChips);
    m_statsRefresh = ui::actionChip(pick(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")), QStringLiteral("refresh"));
    m_statsRefresh->setObjectName(QStringLiteral("statsRefresh"));
    m_statsRefresh->setToolTip(pick(QStringLiteral("بروزرسانی آمار"), QStringLiteral("Refresh stats")));
    connect(m_statsRefresh, &QPushButton::clicked, this, [this] { launch(this, reloadStats()); });

    m_recipients = new ExpansionSection(pick(QStringLiteral("جزئیات گیرندگان"), QStringLiteral("Recipient details")), {});
    m_recipients->setObjectName(QStringLiteral("recipientDetails"));
    auto* rows = new QWidget;
    m_recipientRows = new QVBoxLayout(rows);
    m_recipientRows->setContentsMargins(0, 0, 0, 0);
    m_recipients->body()->addWidget(rows);
}

// The key has two uses: it names the figure that renderStats() reads from m_stats and ends the
// value label's object name, so a key "sent" gives "statValue_sent". It is kept for later renders,
// so pass a string literal.
void KeywordAutomationPage::addStatChip(const QString& label, const char* key)
{
    auto* chip = new QFrame(m_statsChips);
    chip->setObjectName(QStringLiteral("statChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#statChip { background: palette(alternate-base); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(chip);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    column->addWidget(ui::mutedLabel(label, ui::TextStyle::labelSmall, chip));
    QLabel* value = ui::label(QStringLiteral("0"), ui::TextStyle::titleMedium, chip);
    value->setObjectName(QStringLiteral("statValue_") + QString::fromLatin1(key));
    column->addWidget(value);
    m_statsLayout->addWidget(chip);
    // This pairing is the link between a label and its figure: renderStats() updates the labels
    // listed here and no others.
    m_statLabels.append({value, key});
}

QList<QLabel*> KeywordAutomationPage::statValues() const
{
    QList<QLabel*> out;
    for (const auto& [label, key] : m_statLabels)
        out.append(label);
    return out;
}

void KeywordAutomationPage::buildRules()
{
    m_rulesSection = new QWidget;
    auto* column = new QVBoxLayout(m_rulesSection);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    heading->addWidget(ui::label(pick(QStringLiteral("قوانین کلیدواژه"), QStringLiteral("Keyword rules")), ui::TextStyle::titleMedium), 1);
    m_addButton = ui::button(pick(QStringLiteral("افزودن"), QStringLiteral("Add")), ui::ButtonKind::tonal, QStringLiteral("add"));
    m_addButton->setObjectName(QStringLiteral("addRule"));
    actions().guard(m_addButton);
    connect(m_addButton, &QPushButton::clicked, this, [this] { launch(this, addOrEditRule()); });
    heading->addWidget(m_addButton);
    column->addLayout(heading);

    m_emptyRules = new AppEmptyState(pick(QStringLiteral("هنوز قانونی تعریف نشده"), QStringLiteral("No rules yet")),
                                     m_kind.comment ? QStringLiteral("sell") : QStringLiteral("chat_bubble_outline"));
    m_emptyRules->setObjectName(QStringLiteral("noRules"));
    column->addWidget(m_emptyRules);

    m_ruleDelegate = new KeywordRuleRowDelegate;
    m_ruleDelegate->setRowGap(8);
    m_ruleList = embeddedRecordList(m_ruleDelegate, m_rulesSection);
    m_ruleList->setObjectName(QStringLiteral("ruleList"));
    // A row's id is the index that renderRules() writes as "place", so it changes when an earlier
    // rule is removed. The identity that survives such a shift is in m_ruleKeys, not in the list.
    m_ruleList->records()->setIdReader([](const Json& record) { return json::count(json::field(record, "place")); });
    column->addWidget(m_ruleList);
    // The row serves directly as an index into m_rules, because renderRules() writes one record
    // per rule in the same order. Sorting or filtering the records would break that. Edit and
    // delete are parts of a row and not buttons, so guard() cannot cover them and the busy test is
    // made here.
    connect(m_ruleList, &RecordListView::rowPartClicked, this, [this](int row, int part) {
        if (actions().isBusy())
            return;
        if (part == KeywordRuleRowDelegate::editPart)
            launch(this, addOrEditRule(row));
        else if (part == KeywordRuleRowDelegate::deletePart)
            launch(this, deleteRule(row));
    });
    // The flag lives in the delegate, so the viewport is asked to repaint for the rows to show it.
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_ruleDelegate->setActionsEnabled(!busy);
        m_ruleList->viewport()->update();
    });
}

// The requests copy their paths and the reader captures nothing, so only the last step touches the
// page. If readAll() throws, the rules and figures on the page stay as they were.
OwnedTask<> KeywordAutomationPage::load(LoadMode mode)
{
    ApiClient* api = &m_session.api();
    // The settings are the form's record: an answer without them is no
    // answer (an empty one is settings never saved). The lists beside it are
    // read whole (the answer itself is their record).
    co_await m_form->load(
        mode,
        {{.name = "settings", .request = [api, path = m_kind.settingsPath] { return api->get(path); }},
         {.name = "stats", .request = [api, path = m_kind.statsPath] { return api->get(path, statsQuery()); }},
         {.name = "vitrines", .request = [api] { return api->get(QStringLiteral("/channels/instagram/vitrines")); }, .shape = {.path = {}}},
         {.name = "suggestions",
          .request = [api] {
              return api->get(QStringLiteral("/channels/instagram/keyword-suggestions"), {.query = Query{{QStringLiteral("limit"), QStringLiteral("12")}}});
          },
          .shape = {.path = {}}}},
        [](const Json& records) { return readAll(records); }, [this](Loaded&& loaded) { applyLoaded(std::move(loaded)); });
}

// Checks each list before anything on the page changes. A list of the wrong shape fails the whole
// load, while a single bad element among the packs or suggestions is just skipped.
KeywordAutomationPage::Loaded KeywordAutomationPage::readAll(const Json& records)
{
    Loaded loaded;
    loaded.settings = records["settings"];
    const Json& rules = json::field(loaded.settings, "rules");
    if (!rules.is_null() && !rules.is_array())
        answer::throwUnreadable();
    loaded.stats = records["stats"];
    // Called for its check alone: a recipients field of the wrong shape fails here, before
    // applyLoaded() has replaced half of the members.
    recipientsOf(loaded.stats);
    for (const Json& item : vitrineItems(records["vitrines"])) {
        if (!item.is_object())
            continue;
        InstagramVitrinePackOption pack = InstagramVitrinePackOption::fromJson(item);
        // Rules refer to a pack by its id, so one without an id could not be matched and is left
        // out.
        if (!pack.id.isEmpty())
            loaded.packs.append(pack);
    }
    const Json& suggestions = json::field(records["suggestions"], "data");
    if (!suggestions.is_null() && !suggestions.is_array())
        answer::throwUnreadable();
    loaded.suggestions = Json::array();
    // A null becomes an empty list here, so loaded.suggestions is an array in either case.
    for (const Json& item : suggestions.is_array() ? suggestions : Json::array()) {
        if (item.is_object())
            loaded.suggestions.push_back(item);
    }
    return loaded;
}

// The order matters: the packs are stored first because the rules look up their names in m_packs,
// and the rules are settled before their JSON goes to the form.
void KeywordAutomationPage::applyLoaded(Loaded&& loaded)
{
    m_packs = std::move(loaded.packs);
    m_suggestions = std::move(loaded.suggestions);
    m_stats = loaded.stats;
    m_recipientsList = recipientsOf(loaded.stats);
    // Rules edited but not saved yet stay (a reload never drops them).
    if (!m_form->isDirty(QStringLiteral("rules"))) {
        QList<InstagramKeywordRuleDraft> rules;
        const Json& list = json::field(loaded.settings, "rules");
        // An element that is not an object still becomes a draft, read from an empty object. The
        // drafts therefore match the stored list one for one, unlike the packs and suggestions,
        // where such elements are dropped.
        for (const Json& item : list.is_array() ? list : Json::array())
            rules.append(InstagramKeywordRuleDraft::fromJson(item.is_object() ? item : Json::object()));
        // Fills in the name from the packs just loaded. A rule without a pack id is passed over,
        // and one whose id is not among the packs keeps the name it was read with.
        for (InstagramKeywordRuleDraft& rule : rules) {
            if (!rule.vitrineId)
                continue;
            for (const InstagramVitrinePackOption& pack : m_packs) {
                if (pack.id == *rule.vitrineId) {
                    rule.vitrineName = pack.name;
                    break;
                }
            }
        }
        // A reload keeps each place's identity: an editor open on a rule still replaces it.
        QList<quint64> keys = m_ruleKeys.mid(0, rules.size());
        // Keys go by position, not by content. With keys 4, 5, 6 and the counter at 6, a reload
        // with four rules gives 4, 5, 6, 7, and one with two rules gives 4, 5. The counter only
        // goes up, so a dropped key is not handed out again.
        while (keys.size() < rules.size())
            keys.append(++m_lastRuleKey);
        m_rules = std::move(rules);
        m_ruleKeys = std::move(keys);
    }
    // One setLoaded for every field: a field set before its first load counts as edited.
    Json values = readSettings(loaded.settings, loaded.stats);
    // Taken from m_rules and not from the answer: when unsaved edits were kept above, the form
    // gets the same list that the page shows.
    values["rules"] = rulesToJson(m_rules);
    m_form->setLoaded(values);
    // The page's reader took what it needs of these stats (the settings' own figures come first).
    m_statsState->setContent();
}

// Redraws from the members alone and fetches nothing, so it can run after any change. The test on
// the copy button allows for a render before buildActions() has run.
void KeywordAutomationPage::render()
{
    const bool loaded = state().hasContent() && m_form->isLoaded();
    if (m_copyButton)
        m_copyButton->setEnabled(loaded && !actions().isBusy());
    m_conflictBox->setVisible(hasConflicts());
    renderRules();
    renderStats();
    renderSuggestions();
    renderSettings();
}

bool KeywordAutomationPage::hasConflicts() const
{
    return hasKeywordConflicts(m_rules);
}

void KeywordAutomationPage::renderRules()
{
    Json records = Json::array();
    const bool fa = AppFormatters::isFa();
    for (int i = 0; i < m_rules.size(); ++i) {
        const InstagramKeywordRuleDraft& rule = m_rules.at(i);
        // The line under the keyword is built in a fixed order: reply summary, the parts from
        // ruleLineParts(), the follow condition if set, then on or off. A rule that needs a follow
        // and is off ends in "Must follow" and "Off".
        QStringList parts{rule.replySummary(fa)};
        parts += ruleLineParts(rule);
        if (rule.requireFollow)
            parts << pick(QStringLiteral("فالو اجباری"), QStringLiteral("Must follow"));
        parts << (rule.enabled ? pick(QStringLiteral("فعال"), QStringLiteral("On")) : pick(QStringLiteral("غیرفعال"), QStringLiteral("Off")));
        Json record{{"place", i}, {"keyword", rule.keyword.toStdString()}, {"line", AppFormatters::joined(parts).toStdString()}};
        if (!m_kind.comment) {
            record["editTip"] = pick(QStringLiteral("ویرایش"), QStringLiteral("Edit")).toStdString();
            record["deleteTip"] = pick(QStringLiteral("حذف"), QStringLiteral("Delete")).toStdString();
        }
        records.push_back(std::move(record));
    }
    m_ruleList->records()->setRecords(records);
    // The list and the empty notice exclude each other: exactly one of them is set visible.
    m_ruleList->setVisible(!m_rules.isEmpty());
    m_emptyRules->setVisible(m_rules.isEmpty());
    fitRows(m_ruleList);
}

// Runs from render(), from the stats state's changes and from reloadStats(), so it rebuilds
// everything it shows and keeps nothing from the previous call.
void KeywordAutomationPage::renderStats()
{
    for (const auto& [label, key] : m_statLabels)
        label->setText(statValue(m_stats, key));
    // While a fetch runs the chip is disabled and shows an ellipsis, so it cannot start a second
    // one.
    const bool busy = m_statsState->isFetching();
    m_statsRefresh->setEnabled(!busy);
    m_statsRefresh->setText(busy ? QStringLiteral("…") : pick(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")));
    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted here. Without the first delete the old rows would stay on screen under the
    // new ones.
    while (QLayoutItem* item = m_recipientRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Json& recipient : m_recipientsList) {
        const QString username = json::text(recipient, "username");
        const QString igsid = json::text(recipient, "igsid");
        // The username comes first, then the igsid, then a dash. The igsid is forced left to right
        // so that it reads correctly in a Persian layout.
        const QString title = !username.isEmpty() ? AppFormatters::handle(username) : (!igsid.isEmpty() ? AppFormatters::leftToRight(igsid) : QStringLiteral("-"));
        QStringList second;
        if (!json::field(recipient, "keyword").is_null())
            second << pick(QStringLiteral("کلیدواژه: "), QStringLiteral("Keyword: ")) + json::text(recipient, "keyword");
        if (!json::field(recipient, "sent_at").is_null())
            second << AppFormatters::dateFromIso(json::field(recipient, "sent_at"), true);
        auto* row = new QWidget;
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(0);
        column->addWidget(ui::label(title, ui::TextStyle::bodyMedium, row));
        // A Persian date beside " · " would read as a digit: a new line keeps them apart.
        column->addWidget(ui::mutedLabel(second.join(QStringLiteral("\n")), ui::TextStyle::bodySmall, row));
        m_recipientRows->addWidget(row);
    }
}

// The one way to change the rules after a load. Both lists must have the same length, index by
// index; the assertion checks that in debug builds only. The members are set before the form
// because the form's changed signal leads to render(), which reads them. Taking the lists by value
// lets a caller pass m_ruleKeys itself.
void KeywordAutomationPage::setRules(QList<InstagramKeywordRuleDraft> rules, QList<quint64> keys)
{
    Q_ASSERT(rules.size() == keys.size());
    m_rules = std::move(rules);
    m_ruleKeys = std::move(keys);
    m_form->setValue(QStringLiteral("rules"), rulesToJson(m_rules));
    render();
}

// The new rule gets a fresh key, so an editor open on another rule still finds its own: with the
// counter at 7, the new rule gets 8.
void KeywordAutomationPage::appendRule(const InstagramKeywordRuleDraft& rule)
{
    QList<InstagramKeywordRuleDraft> rules = m_rules;
    QList<quint64> keys = m_ruleKeys;
    rules.append(rule);
    keys.append(++m_lastRuleKey);
    setRules(std::move(rules), std::move(keys));
}

// The keywords already taken, for the editor. The rule being edited is left out so that its own
// keyword does not count as taken: for price, size, color and position 1 the result is price,
// color. Without a position all are returned.
QStringList KeywordAutomationPage::knownPayloadsExcept(std::optional<int> position) const
{
    QStringList out;
    for (int i = 0; i < m_rules.size(); ++i) {
        if (!position || i != *position)
            out << m_rules.at(i).keyword;
    }
    return out;
}

// Without a position this adds a rule, with one it edits the rule there. A position outside the
// list, or a form not yet loaded, ends it quietly.
OwnedTask<> KeywordAutomationPage::addOrEditRule(std::optional<int> position)
{
    if (!m_form->isLoaded() || (position && (*position < 0 || *position >= m_rules.size())))
        co_return;
    const InstagramKeywordRuleDraft initial = position ? m_rules.at(*position).copy() : InstagramKeywordRuleDraft::empty();
    // Remembers the key and not the position, because a reload or a delete can shift positions
    // while the editor is open.
    const std::optional<quint64> opened = position ? std::optional(m_ruleKeys.at(*position)) : std::nullopt;
    std::optional<InstagramKeywordRuleDraft> result = co_await showInstagramKeywordRuleEditor(
        this, m_session, initial, knownPayloadsExcept(position), m_kind.comment, !m_kind.comment, m_packs);
    // The editor was closed without a result: rules and form stay as they were, and nothing is
    // sent.
    if (!result)
        co_return;
    // The list may have changed while the editor was open: the rule it was
    // opened on, wherever it is now; gone meanwhile, the edit is not lost.
    const int at = opened ? int(m_ruleKeys.indexOf(*opened)) : -1;
    // -1 stands both for a new rule and for one whose key is gone, and both are appended. Say the
    // editor opened on key 6 at position 2 of 4, 5, 6: if the first rule is deleted meanwhile, the
    // key is found at 1 and that entry is replaced.
    if (at < 0) {
        appendRule(*result);
        revealRule(int(m_rules.size()) - 1);
    } else {
        QList<InstagramKeywordRuleDraft> rules = m_rules;
        rules[at] = *result;
        setRules(std::move(rules), m_ruleKeys);
        revealRule(at);
    }
    // The outcome is not used: if the save yields false, the rule still stays in m_rules.
    co_await save();
}

void KeywordAutomationPage::revealRule(int row)
{
    // A new rule lands at the end of the list, often below the fold.
    ui::revealWhenLaidOut(m_ruleList->viewport(), {.part = [list = QPointer<RecordListView>(m_ruleList), row] {
        // Evaluated later, once the layout is done. By then the list may have been destroyed or
        // hold fewer rows, hence the guarded pointer and the row test; an empty rectangle stands
        // for nothing to reveal.
        return list && row < list->records()->rowCount() ? list->rowRect(row) : QRect();
    }});
}

// Removes the same index from both lists, so the other rules keep their keys: 4, 5, 6 without
// position 1 becomes 4, 6. An editor still open on key 5 then appends its result as a new rule.
OwnedTask<> KeywordAutomationPage::deleteRule(int position)
{
    if (!m_form->isLoaded() || position < 0 || position >= m_rules.size())
        co_return;
    QList<InstagramKeywordRuleDraft> rules = m_rules;
    QList<quint64> keys = m_ruleKeys;
    rules.removeAt(position);
    keys.removeAt(position);
    setRules(std::move(rules), std::move(keys));
    co_await save();
}

// Replaces the figures and recipients only; the rules and the form's values are not written here.
OwnedTask<> KeywordAutomationPage::reloadStats()
{
    co_await m_statsState->load(
        LoadMode::background, [this] { return m_session.api().get(m_kind.statsPath, statsQuery()); },
        [](const Json& answer) {
            Json stats = answer::dataObject(answer);
            // Again only a check, so that a bad recipients list throws before the members below
            // are changed.
            recipientsOf(stats);
            return stats;
        },
        [this](Json&& stats) {
            // The recipients are read before stats is moved from. onStats() comes after the move
            // into m_stats, so it and the two renders see the new figures.
            m_recipientsList = recipientsOf(stats);
            m_stats = std::move(stats);
            onStats(m_stats);
            renderStats();
            renderSettings();
        });
}

// Returns false without sending anything until a load has landed. Otherwise the form's starting
// values, such as the empty rule list, could overwrite the stored settings.
OwnedTask<bool> KeywordAutomationPage::save()
{
    if (!m_form->isLoaded() || !state().hasContent())
        co_return false;
    co_return co_await m_form->save(saveRequest());
}

// Sends to the same path the settings were read from. body() shapes the form's values when the
// request is made, not when this description of the save is built.
EditSession::Save KeywordAutomationPage::saveRequest()
{
    return {.request = [this](const Json& values) { return m_session.api().put(m_kind.settingsPath, body(values)); },
            .successText = savedText(),
            .preferAnswerMessage = false};
}

} // namespace orvanta::channels
