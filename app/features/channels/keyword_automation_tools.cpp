// The keyword page's tools beside its rules: the simulator, the suggested rules and the copy from the other page.
#include "features/channels/keyword_automation_page.h"

#include "core/api/all_answers.h"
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

// Stacks the section from top to bottom: label, text field, an empty column for the page's own
// fields, button, result. The label has no text until setSimulateTexts gives it one. This must run
// before setSimulateTexts, simulatorSection and simulatorExtra, which use the pointers made here,
// and after m_simulateState exists, as its signal is connected below.
void KeywordAutomationPage::buildSimulator()
{
    m_simulator = new ExpansionSection(pick(QStringLiteral("آزمایش پاسخ"), QStringLiteral("Test a reply")), {});
    m_simulator->setObjectName(QStringLiteral("simulator"));
    m_simulateLabel = ui::fieldLabel({});
    m_simulator->body()->addWidget(m_simulateLabel);
    m_simulateField = new QLineEdit;
    m_simulateField->setObjectName(QStringLiteral("simulateText"));
    m_simulator->body()->addWidget(m_simulateField);
    auto* extra = new QWidget;
    m_simulateExtra = new QVBoxLayout(extra);
    m_simulateExtra->setContentsMargins(0, 0, 0, 0);
    m_simulator->body()->addWidget(extra);
    m_simulateButton = ui::button(pick(QStringLiteral("آزمایش"), QStringLiteral("Test")), ui::ButtonKind::tonal);
    m_simulateButton->setObjectName(QStringLiteral("simulateButton"));
    m_simulator->body()->addWidget(m_simulateButton, 0, Qt::AlignLeading);
    m_simulateResult = ui::label({}, ui::TextStyle::bodySmall);
    m_simulateResult->setObjectName(QStringLiteral("simulateResult"));
    m_simulateResult->setWordWrap(true);
    m_simulateResult->setVisible(false);
    m_simulator->body()->addWidget(m_simulateResult);
    connect(m_simulateButton, &QPushButton::clicked, this, [this] { launch(this, runSimulate()); });
    // The button follows the state: while a test is fetching it is disabled and shows "…". The
    // field's Return key does not pass through the button, so runSimulate checks for a running
    // test itself.
    connect(m_simulateState, &PageState::changed, this, [this] {
        const bool busy = m_simulateState->isFetching();
        m_simulateButton->setEnabled(!busy);
        m_simulateButton->setText(busy ? QStringLiteral("…") : pick(QStringLiteral("آزمایش"), QStringLiteral("Test")));
    });
    connect(m_simulateField, &QLineEdit::returnPressed, this, [this] { launch(this, runSimulate()); });
}

QWidget* KeywordAutomationPage::simulatorSection() const
{
    return m_simulator;
}

QLayout* KeywordAutomationPage::simulatorExtra() const
{
    return m_simulateExtra;
}

void KeywordAutomationPage::setSimulateTexts(const QString& label, const QString& hint)
{
    m_simulateLabel->setText(label);
    m_simulateField->setPlaceholderText(hint);
}

void KeywordAutomationPage::renderSuggestions()
{
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget. Both go here, otherwise old chips would stay on the page beside the new ones.
    while (QLayoutItem* item = m_suggestionLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int shown = 0;
    for (const Json& suggestion : m_suggestions) {
        // At most eight chips: the count is compared before it is raised, so 0 to 7 pass and a
        // ninth suggestion meets 8 and stops.
        if (shown++ >= 8)
            break;
        QPushButton* chip = ui::actionChip(json::text(suggestion, "keyword"), QStringLiteral("add"));
        chip->setObjectName(QStringLiteral("suggestionChip"));
        // Two products may suggest the same word: the tip tells them apart.
        const QString product = json::text(suggestion, "product_name").trimmed();
        chip->setToolTip(ui::plainToolTip(product.isEmpty() ? pick(QStringLiteral("ساخت قانون با این کلیدواژه"), QStringLiteral("Make a rule with this keyword"))
                                                            : pick(QStringLiteral("محصول: "), QStringLiteral("Product: ")) + product));
        actions().guard(chip);
        // The lambda holds its own copy of the suggestion, so a click does not depend on
        // m_suggestions still being the same list.
        connect(chip, &QPushButton::clicked, this, [this, suggestion] { launch(this, applySuggestion(suggestion)); });
        m_suggestionLayout->addWidget(chip);
    }
    m_suggestionBox->setVisible(!m_suggestions.empty());
}

QList<QPushButton*> KeywordAutomationPage::suggestionChips() const
{
    // Finds the chips by the object name renderSuggestions gives them, so the two names must stay
    // equal.
    return m_suggestionBox->findChildren<QPushButton*>(QStringLiteral("suggestionChip"));
}

// Makes a draft with a fresh id and the trimmed keyword. It becomes a product reply when a product
// id can be read; without one the reply type stays at the draft's default, though a product name
// is still taken over.
InstagramKeywordRuleDraft KeywordAutomationPage::ruleFromSuggestion(const Json& suggestion)
{
    InstagramKeywordRuleDraft rule;
    rule.id = InstagramKeywordRuleDraft::newId();
    rule.keyword = json::text(suggestion, "keyword").trimmed();
    const Json& productId = json::field(suggestion, "product_id");
    std::optional<qint64> id;
    // The id may come as a number or as text. Text has its digits turned to English ones first, so
    // "۱۲" is read as 12; a null id, or text that is no integer, leaves the rule without a
    // product.
    if (productId.is_number())
        id = json::truncated(productId.get<double>());
    else if (!productId.is_null())
        id = json::integer(Json(AppFormatters::toEnDigits(json::text(productId)).toStdString()));
    const Json& name = json::field(suggestion, "product_name");
    if (id) {
        // The single id and the list of ids are set together, so both name the same product; the
        // two name fields below are paired in the same way.
        rule.replyType = InstagramReplyType::product;
        rule.productId = id;
        rule.productIds = {*id};
    }
    if (!name.is_null()) {
        rule.productName = json::text(name);
        rule.productNames = {json::text(name)};
    }
    return rule;
}

// Opens the editor on the suggested rule and stores what the editor returns, so cancelling leaves
// the list as it was. The suggestion is taken by value because the coroutine goes on after its
// caller's copy may be gone, for instance when the chip is rebuilt while the editor is open.
OwnedTask<> KeywordAutomationPage::applySuggestion(Json suggestion)
{
    if (!m_form->isLoaded())
        co_return;
    const InstagramKeywordRuleDraft rule = ruleFromSuggestion(suggestion);
    if (rule.keyword.isEmpty())
        co_return;
    // The rule is not in the list yet, so no position is left out and the editor gets the keywords
    // of all present rules.
    std::optional<InstagramKeywordRuleDraft> result = co_await showInstagramKeywordRuleEditor(
        this, m_session, rule, knownPayloadsExcept(std::nullopt), m_kind.comment, !m_kind.comment, m_packs);
    if (!result)
        co_return;
    appendRule(*result);
    // appendRule puts the rule at the end, so its row is the last index. Both steps come before
    // the save, which sends the list as it then stands.
    revealRule(int(m_rules.size()) - 1);
    co_await save();
}

// Turns an answer into lines, the match first and the notes after it. In English, a match on
// "price" with product "Shoe" and one note "ok" gives "Match: price", "Product: Shoe" and "ok".
// The language is an argument, so the text depends on nothing but its inputs.
QString KeywordAutomationPage::simulationText(const Json& answer, bool fa)
{
    const auto say = [fa](const QString& p, const QString& e) { return fa ? p : e; };
    const Json& data = json::field(answer, "data");
    const Json& matched = json::field(data, "matched");
    QStringList lines;
    // Anything but an object, null included, counts as no match. The notes are added in both
    // cases.
    if (matched.is_object()) {
        lines << say(QStringLiteral("تطبیق: "), QStringLiteral("Match: ")) + json::text(matched, "keyword");
        if (!json::field(matched, "product_name").is_null())
            lines << say(QStringLiteral("محصول: "), QStringLiteral("Product: ")) + json::text(matched, "product_name");
        if (!json::field(matched, "vitrine_id").is_null())
            lines << say(QStringLiteral("ویترین: "), QStringLiteral("Showcase: ")) + json::text(matched, "vitrine_id");
    } else {
        lines << say(QStringLiteral("تطبیقی نبود"), QStringLiteral("No match"));
    }
    const Json& notes = json::field(data, "notes");
    if (notes.is_array() && !notes.empty()) {
        QStringList texts;
        for (const Json& note : notes)
            texts << json::text(note);
        lines << texts.join(QLatin1Char('\n'));
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

OwnedTask<> KeywordAutomationPage::runSimulate()
{
    // As typed, digits too: a customer's message reaches the rules unchanged, and rules keep their keywords as typed.
    const QString text = m_simulateField->text().trimmed();
    // Return can ask for a test while one is running; the second request is dropped, not queued.
    if (text.isEmpty() || m_simulateState->isFetching())
        co_return;
    const bool fa = AppFormatters::isFa();
    // The last result is hidden first, so it does not stand beside a new text while the answer is
    // on its way.
    m_simulateResult->setVisible(false);
    Json body{{"channel", m_kind.simulateChannel.toStdString()}, {"text", text.toStdString()}};
    // Kept in a variable because items() refers to the object it is called on; a temporary in the
    // loop header could be gone before the loop reads it. An extra key with the name "channel" or
    // "text" would replace the value set above.
    const Json extra = simulateExtra();
    for (const auto& [key, value] : extra.items())
        body[key] = value;
    // A test changes nothing: its failure is its result.
    co_await m_simulateState->load(
        LoadMode::quiet,
        [this, body, fa]() -> QCoro::Task<QString> {
            try {
                const Json answer = co_await m_session.api().post(QStringLiteral("/channels/instagram/automations/simulate"), body);
                co_return simulationText(answer, fa);
            } catch (const ApiException& e) {
                // Returning the message makes a failed request an ordinary result for load, shown
                // in the same label as a match.
                co_return e.message();
            }
        },
        [](const QString& result) { return result; },
        [this](QString&& result) {
            m_simulateResult->setText(result);
            m_simulateResult->setVisible(!result.isEmpty());
            if (!result.isEmpty())
                ui::revealWhenLaidOut(m_simulateResult);
        });
}

// The number comes first in both languages: 1 from the DM rules gives "1 rule copied from DMs", 3
// from the comment rules gives "3 rules copied from comments".
QString KeywordAutomationPage::copiedText(int copied, bool fromDms)
{
    // Plain digits; English says "1 rule", not "1 rules".
    const bool one = copied == 1;
    return QString::number(copied)
           + (fromDms ? pick(QStringLiteral(" قانون از دایرکت کپی شد"), one ? QStringLiteral(" rule copied from DMs") : QStringLiteral(" rules copied from DMs"))
                      : pick(QStringLiteral(" قانون از کامنت کپی شد"),
                             one ? QStringLiteral(" rule copied from comments") : QStringLiteral(" rules copied from comments")));
}

// Fetches the other page's rules, adds those whose keyword is not here yet to the end of this
// list, and saves. Rules already on this page are not changed.
OwnedTask<> KeywordAutomationPage::copyFromOther()
{
    if (!m_form->isLoaded() || !state().hasContent())
        co_return;
    auto busy = actions().hold();
    if (!busy)
        co_return;
    QList<InstagramKeywordRuleDraft> source;
    try {
        const Json answer = co_await m_session.api().get(m_kind.copySource);
        const Json data = answer::dataObject(answer);
        const Json& list = json::field(data, "rules");
        // A null list reads as no rules and ends in the message below; any other value that is not
        // an array is an unreadable answer.
        if (!list.is_null() && !list.is_array())
            answer::throwUnreadable();
        for (const Json& item : list.is_array() ? list : Json::array())
            source.append(InstagramKeywordRuleDraft::fromJson(item.is_object() ? item : Json::object()));
    } catch (const ApiException& e) {
        showSnack(e.message());
        co_return;
    }
    if (source.isEmpty()) {
        showSnack(m_kind.comment ? pick(QStringLiteral("قانونی در پاسخ کلیدواژه نیست"), QStringLiteral("There are no keyword-reply rules"))
                                 : pick(QStringLiteral("قانونی در کامنت نیست"), QStringLiteral("No comment rules found")));
        co_return;
    }
    QSet<QString> seen;
    // Read after the request has returned, so rules added to this page in the meantime count as
    // present too.
    for (const InstagramKeywordRuleDraft& rule : m_rules)
        seen.insert(normalizeInstagramKeyword(rule.keyword));
    // The merge works on copies, and the page's own lists change in one step at setRules. Rules
    // and keys must stay the same length and order, as a key belongs to the rule at its place.
    QList<InstagramKeywordRuleDraft> rules = m_rules;
    QList<quint64> keys = m_ruleKeys;
    int copied = 0;
    for (const InstagramKeywordRuleDraft& rule : source) {
        const QString keyword = normalizeInstagramKeyword(rule.keyword);
        // Each keyword taken joins the set, so the first of several equal ones wins. With "price"
        // here and "price", "size", "size" in the source, one rule is copied.
        if (keyword.isEmpty() || seen.contains(keyword))
            continue;
        InstagramKeywordRuleDraft copy = rule.copy();
        // The running count gives newId a different number for each copy: 0 for the first, 1 for
        // the next.
        copy.id = InstagramKeywordRuleDraft::newId(copied);
        // Quick replies and media ids do not come along, whatever the source rule had.
        copy.quickReplies.clear();
        copy.mediaIds.clear();
        rules.append(copy);
        // Raised before use, so the copy gets a key no earlier rule was given.
        keys.append(++m_lastRuleKey);
        seen.insert(keyword);
        ++copied;
    }
    if (copied == 0) {
        showSnack(pick(QStringLiteral("همه کلیدواژه‌ها از قبل وجود دارند"), QStringLiteral("All keywords already exist")));
        co_return;
    }
    setRules(std::move(rules), std::move(keys));
    // Let go here, not at the end of the function, so the hold does not last through the save.
    busy.release();
    // The count is told only once the copied rules are stored.
    if (co_await save()) {
        showSnack(copiedText(copied, m_kind.comment));
    }
}

} // namespace orvanta::channels
