// The assistant's persona tab: its voice, its instructions and a trial reply.
#include "features/engage/assistant_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/instant_control.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/engage/engage_models.h"
#include "features/engage/engage_widgets.h"
#include "features/engage/pending_replies_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

// Names a tone for its chip. Anything other than "formal" and "short" reads as Friendly, an empty
// or unknown tone included.
QString toneLabel(const QString& tone)
{
    if (tone == u"formal")
        return tr2(u"رسمی", u"Formal");
    if (tone == u"short")
        return tr2(u"کوتاه", u"Short");
    return tr2(u"خودمونی", u"Friendly");
}

// Sets a field's text unless the user is typing in it.
void showText(QPlainTextEdit* field, const QString& text)
{
    // Equal text is left alone because setPlainText resets the cursor and the undo history even
    // when nothing differs.
    if (!field->hasFocus() && field->toPlainText() != text) {
        // Without the blocker, setting the text would fire textChanged, whose handler writes to
        // the form and so starts another render from inside this one.
        const QSignalBlocker quiet(field);
        field->setPlainText(text);
    }
}

} // namespace

// Builds the fixed parts of the tab once. The persona rows, the tone chips, the combo entries and
// the texts are left empty for renderPersonas. Apart from the widgets bound to the form, the
// controls write through edit() or setValue and are redrawn from what the form then holds.
QWidget* AssistantPage::buildPersonaTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    auto* header = new QHBoxLayout;
    header->addWidget(ui::label(tr2(u"شخصیت‌ها", u"Personas"), ui::TextStyle::titleMedium, tab), 1);
    auto* add = ui::button(tr2(u"شخصیت جدید", u"New persona"), ui::ButtonKind::text, QStringLiteral("add"), tab);
    add->setObjectName(QStringLiteral("addPersona"));
    connect(add, &QPushButton::clicked, this, [this] {
        // Checked at the click against the form's current list, so personas added but not yet
        // saved count towards the limit.
        if (current().personas.size() >= maxPersonas) {
            showSnack(tr2(u"حداکثر ۳ شخصیت", u"Up to 3 personas"));
            return;
        }
        edit([](AssistantSettings& s) { s.addPersona(QDateTime::currentMSecsSinceEpoch()); });
    });
    header->addWidget(add);
    column->addLayout(header);
    m_personaRows = new QVBoxLayout;
    column->addLayout(m_personaRows);

    column->addWidget(ui::fieldLabel(tr2(u"نام شخصیت", u"Persona name"), tab));
    m_personaName = new QLineEdit(tab);
    m_personaName->setObjectName(QStringLiteral("personaName"));
    // textEdited fires for the user's typing only. The setText in renderPersonas does not trigger
    // it, so drawing the name is not mistaken for an edit.
    connect(m_personaName, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](AssistantSettings& s) {
            // The active persona is looked up at the moment of the edit, because the user may have
            // switched since the tab was built. With none active the edit changes nothing.
            if (const int i = s.activeIndex(); i >= 0)
                s.personas[i].name = text;
        });
    });
    column->addWidget(m_personaName);
    column->addWidget(ui::fieldLabel(tr2(u"لحن پاسخ", u"Reply tone"), tab));
    m_toneRow = new QVBoxLayout;
    column->addLayout(m_toneRow);
    column->addWidget(ui::fieldLabel(tr2(u"قالب دستورالعمل", u"Instruction templates"), tab));
    auto* templates = new QHBoxLayout;
    const QList<std::pair<QString, QString>> templateNames{{QStringLiteral("fashion"), tr2(u"پوشاک", u"Fashion")},
                                                           {QStringLiteral("mobile"), tr2(u"موبایل", u"Mobile")},
                                                           {QStringLiteral("service"), tr2(u"خدمات", u"Services")},
                                                           {QStringLiteral("faq"), tr2(u"فقط FAQ", u"FAQ only")}};
    for (const auto& [key, label] : templateNames) {
        QPushButton* chip = ui::actionChip(label, QStringLiteral("description"), tab);
        chip->setObjectName(QStringLiteral("template_") + key);
        // A template replaces the active persona's instructions as a whole instead of adding to
        // them. It is an ordinary edit, so it waits for a save like typed text.
        connect(chip, &QPushButton::clicked, this, [this, key] {
            edit([&](AssistantSettings& s) {
                if (const int i = s.activeIndex(); i >= 0)
                    s.personas[i].instructions = templateText(key);
            });
        });
        templates->addWidget(chip);
    }
    templates->addStretch(1);
    column->addLayout(templates);
    auto* faq = ui::button(QStringLiteral("دانشنامه و سوالات متداول (FAQ)"), ui::ButtonKind::tonal, QStringLiteral("menu_book"), tab);
    faq->setToolTip(QStringLiteral("پرسش‌ها و پاسخ‌هایی که هوش مصنوعی برای راهنمایی دقیق مشتری در دایرکت استفاده می‌کند"));
    // Decided once, when the tab is built, so the route has to be registered before this page is
    // created.
    faq->setVisible(Routes::has(RouteId::faqAdmin));
    connect(faq, &QPushButton::clicked, this, [this] { openRoute(int(RouteId::faqAdmin)); });
    column->addWidget(faq, 0, Qt::AlignLeading);
    column->addWidget(ui::fieldLabel(tr2(u"دستورالعمل سفارشی", u"Custom instructions"), tab));
    m_instructions = new QPlainTextEdit(tab);
    m_instructions->setObjectName(QStringLiteral("instructions"));
    m_instructions->setPlaceholderText(tr2(u"مثلاً: فقط درباره محصولات خودمان حرف بزن؛ ارسال به شهرستان نداریم.", u"e.g. Only talk about our products; we don't ship nationwide."));
    m_instructions->setFixedHeight(110);
    followTypedDirection(m_instructions);
    connect(m_instructions, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_instructions->toPlainText();
        // QPlainTextEdit has no maximum length of its own, so the limit is applied after the fact.
        // One character too many, typed anywhere in a full field, drops the last character of the
        // text.
        if (text.size() > maxInstructions) {
            text.truncate(maxInstructions);
            // Keeps the setPlainText below from calling this handler again. The shortened text is
            // still passed to the form by the edit that follows.
            const QSignalBlocker quiet(m_instructions);
            m_instructions->setPlainText(text);
            // setPlainText puts the cursor at the start, where the next keystrokes would otherwise
            // land.
            m_instructions->moveCursor(QTextCursor::End);
        }
        showInstructionsCount();
        // Runs for each keystroke and redraws the page through the form. The field has the focus
        // then, so showText leaves its text and cursor alone.
        edit([&](AssistantSettings& s) {
            if (const int i = s.activeIndex(); i >= 0)
                s.personas[i].instructions = text;
        });
    });
    column->addWidget(m_instructions);
    m_instructionsCount = ui::mutedLabel({}, ui::TextStyle::bodySmall, tab);
    m_instructionsCount->setObjectName(QStringLiteral("instructionsCount"));
    column->addWidget(m_instructionsCount, 0, Qt::AlignTrailing);
    column->addWidget(ui::fieldLabel(tr2(u"موضوعات ممنوع", u"Forbidden topics"), tab));
    m_forbidden = twoLineField(tr2(u"با ویرگول جدا کنید", u"Comma-separated"), tab, "forbiddenTopics");
    // Goes through setForbiddenText and not edit(), so the form keeps the raw text, half-typed
    // commas included, instead of a list split and joined again.
    connect(m_forbidden, &QPlainTextEdit::textChanged, this, [this] { setForbiddenText(m_forbidden->toPlainText()); });
    column->addWidget(m_forbidden);

    // The trial.
    column->addWidget(ui::label(tr2(u"آزمایش پاسخ", u"Try a reply"), ui::TextStyle::titleSmall, tab));
    m_previewText = twoLineField(tr2(u"مثل مشتری بپرس (هزینه مثل پاسخ واقعی از کیف کم می‌شود)", u"Ask like a customer (charged like a real reply)"), tab,
                                 "previewText");
    column->addWidget(m_previewText);
    m_previewButton = new ui::BusyButton(tr2(u"آزمایش", u"Try"), ui::ButtonKind::tonal, tab);
    m_previewButton->setObjectName(QStringLiteral("tryReply"));
    connect(m_previewButton, &QPushButton::clicked, this, [this] { launch(this, runPreview()); });
    column->addWidget(m_previewButton, 0, Qt::AlignLeading);
    m_previewAnswer = ui::label({}, ui::TextStyle::bodyMedium, tab);
    m_previewAnswer->setObjectName(QStringLiteral("previewAnswer"));
    m_previewAnswer->setWordWrap(true);
    // The reply comes from the service, so it is shown literally and markup in it has no effect.
    m_previewAnswer->setTextFormat(Qt::PlainText);
    m_previewAnswer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_previewAnswer);

    // A/B test, collapsed at first.
    auto* abBox = new QWidget;
    auto* ab = new QVBoxLayout(abBox);
    m_abEnabled = new QCheckBox(tr2(u"فعال‌سازی A/B", u"Enable A/B"), abBox);
    m_abEnabled->setObjectName(QStringLiteral("abEnabled"));
    m_form->bind(QStringLiteral("ab_enabled"), m_abEnabled);
    ab->addWidget(m_abEnabled);
    m_personaA = new QComboBox(abBox);
    m_personaA->setObjectName(QStringLiteral("personaA"));
    m_personaB = new QComboBox(abBox);
    m_personaB->setObjectName(QStringLiteral("personaB"));
    // activated fires only when the user picks an entry. Refilling the combo in renderPersonas
    // therefore does not write to the form, as currentIndexChanged would make it do.
    connect(m_personaA, &QComboBox::activated, this, [this] { m_form->setValue(QStringLiteral("persona_a"), m_personaA->currentData().toString().toStdString()); });
    connect(m_personaB, &QComboBox::activated, this, [this] { m_form->setValue(QStringLiteral("persona_b"), m_personaB->currentData().toString().toStdString()); });
    ab->addWidget(ui::fieldLabel(QStringLiteral("A"), abBox));
    ab->addWidget(m_personaA);
    ab->addWidget(ui::fieldLabel(QStringLiteral("B"), abBox));
    ab->addWidget(m_personaB);
    m_trafficLine = ui::label({}, ui::TextStyle::bodyMedium, abBox);
    m_trafficLine->setObjectName(QStringLiteral("trafficLine"));
    ab->addWidget(m_trafficLine);
    m_traffic = new QSlider(Qt::Horizontal, abBox);
    m_traffic->setObjectName(QStringLiteral("trafficSlider"));
    m_traffic->setRange(0, 100);
    // Steps of 5 apply to the arrow and page keys. Dragging can still stop at any whole number
    // from 0 to 100, 33 for example, and the form takes that value.
    m_traffic->setSingleStep(5);
    m_traffic->setPageStep(5);
    m_traffic->setTickInterval(5);
    m_form->bind(QStringLiteral("traffic_b"), m_traffic);
    ab->addWidget(m_traffic);
    m_abLine = ui::mutedLabel({}, ui::TextStyle::bodySmall, abBox);
    m_abLine->setObjectName(QStringLiteral("abLine"));
    ab->addWidget(m_abLine);
    column->addWidget(expandableSection(tr2(u"آزمایش A/B", u"A/B test"), tr2(u"دو شخصیت را با درصد ترافیک مقایسه کنید", u"Compare two personas by traffic share"),
                                        abBox, "abToggle", tab));
    column->addStretch(1);
    return tab;
}

// Counts UTF-16 units, the same measure the truncation in the instructions handler uses, so the
// two agree. An emoji outside the basic plane counts as 2.
void AssistantPage::showInstructionsCount()
{
    // Counts stay in ASCII digits on this page, as the service shows them.
    m_instructionsCount->setText(QString::number(m_instructions->toPlainText().size()) + QLatin1Char('/') + QString::number(maxInstructions));
}

void AssistantPage::setForbiddenText(const QString& text)
{
    // The same text is shown by two fields, so a write is made only when the text differs from the
    // form's; setting an equal value again would be a change with no content.
    if (m_form->value(QStringLiteral("forbidden")) != Json(text.toStdString()))
        m_form->setValue(QStringLiteral("forbidden"), text.toStdString());
}

// Redraws the tab from one snapshot of the form. Rows and tone chips are made anew, while the text
// fields are kept and only updated, so that typing is not interrupted.
void AssistantPage::renderPersonas()
{
    const AssistantSettings s = current();
    const int active = s.activeIndex();
    clearLayout(m_personaRows);
    for (int index = 0; index < s.personas.size(); ++index) {
        const Persona& persona = s.personas[index];
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* radio = new QRadioButton(persona.shownName(), row);
        radio->setObjectName(QStringLiteral("personaRadio"));
        // Each radio is alone in its row widget, and Qt's automatic exclusivity works among
        // siblings only. That a single one is checked comes from this comparison on each redraw.
        radio->setChecked(index == active);
        // The id is captured by value because the snapshot it comes from is gone by the time of
        // the click. Using edit() also files the current forbidden text under the persona being
        // left before the new one's text is shown.
        connect(radio, &QRadioButton::clicked, this, [this, id = persona.id] {
            edit([&](AssistantSettings& st) { st.activePersonaId = id; });
        });
        // Its mark and its delete button beside its name, not at the far
        // edge of a wide window.
        layout->addWidget(radio);
        if (index == active)
            layout->addWidget(ui::mutedLabel(tr2(u"فعال", u"Active"), ui::TextStyle::bodySmall, row));
        // No delete button for a lone persona, so this list cannot be emptied from here.
        if (s.personas.size() > 1) {
            auto* remove = ui::iconButton(QStringLiteral("delete"), tr2(u"حذف", u"Delete"), row);
            remove->setObjectName(QStringLiteral("removePersona"));
            connect(remove, &QToolButton::clicked, this, [this, id = persona.id] { edit([&](AssistantSettings& st) { st.removePersona(id); }); });
            layout->addWidget(remove);
        }
        layout->addStretch(1);
        m_personaRows->addWidget(row);
    }
    // With no active persona the name, instructions and tone chips are left as they were; the
    // parts below are still drawn.
    if (active >= 0) {
        const Persona& p = s.personas[active];
        // The focus test keeps a redraw from replacing a name while it is being typed, and the
        // comparison keeps the cursor where it is.
        if (!m_personaName->hasFocus() && m_personaName->text() != p.name)
            m_personaName->setText(p.name);
        showText(m_instructions, p.instructions);
        showInstructionsCount();
        clearLayout(m_toneRow);
        auto* tones = new QWidget;
        auto* toneLayout = new QHBoxLayout(tones);
        toneLayout->setContentsMargins(0, 0, 0, 0);
        for (const char* tone : {"friendly", "formal", "short"}) {
            // The chip is chosen on an exact match, so an unknown tone leaves all three unselected
            // although toneLabel would call it Friendly.
            QPushButton* chip = ui::choiceChip(toneLabel(QString::fromLatin1(tone)), p.tone == QString::fromLatin1(tone), tones);
            chip->setObjectName(QStringLiteral("tone_") + QString::fromLatin1(tone));
            // The tone pointer may be captured as it is, since it points to a string literal that
            // lives as long as the program.
            connect(chip, &QPushButton::clicked, this, [this, chip, tone] {
                // Choosing the chosen chip keeps it.
                ui::setChipSelected(chip, true);
                // Comes after the chip is touched, because the edit can redraw the page, and that
                // clears the row this chip belongs to.
                edit([&](AssistantSettings& st) {
                    if (const int i = st.activeIndex(); i >= 0)
                        st.personas[i].tone = QString::fromLatin1(tone);
                });
            });
            toneLayout->addWidget(chip);
        }
        toneLayout->addStretch(1);
        m_toneRow->addWidget(tones);
    }
    // Read from the form's text and not from the persona's list, so both fields show what was
    // typed. While one has the focus, the other follows it on each redraw.
    const QString forbidden = json::text(m_form->value(QStringLiteral("forbidden")));
    showText(m_forbidden, forbidden);
    showText(m_forbiddenRules, forbidden);

    QList<NamedId> names;
    for (const Persona& p : s.personas)
        names << NamedId{p.id, p.name};
    // Chooses the entry a combo shows. With personas x and y, a stored id z that matches neither
    // gives x, the first. An empty list returns the id unchanged, which also keeps front() from
    // being called on nothing. The form is not written.
    auto pickOrFirst = [&](const QString& id) {
        return std::any_of(names.begin(), names.end(), [&](const NamedId& n) { return n.id == id; }) || names.isEmpty() ? id : names.front().id;
    };
    fillNamedCombo(m_personaA, names, pickOrFirst(s.personaAId));
    fillNamedCombo(m_personaB, names, pickOrFirst(s.personaBId));
    // Taken from the slider, which is bound to "traffic_b", so the line matches the handle.
    m_trafficLine->setText(tr2(u"سهم شخصیت B: ", u"Persona B share: ") + QString::number(m_traffic->value()) + QStringLiteral("%"));
    const qint64 a = json::wholePart(json::field(json::field(m_ab, "a"), "replies")).value_or(0);
    const qint64 b = json::wholePart(json::field(json::field(m_ab, "b"), "replies")).value_or(0);
    m_abLine->setText(AppFormatters::isFa()
                          ? QStringLiteral("A: %1 پاسخ · B: %2 پاسخ").arg(a).arg(b)
                          : QStringLiteral("A: %1 replies · B: %2 replies").arg(a).arg(b));

    // A reply without a value means there is nothing to show and the label is hidden below. An
    // empty string is still a reply and does show.
    if (m_previewReply) {
        QString text = tr2(u"پاسخ آزمایشی", u"Sample reply");
        // The remaining count is added only when the answer carried one, so an absent number does
        // not read as 0 left.
        if (m_previewsLeft)
            text += QStringLiteral("  —  آزمایش‌های باقی‌مانده امروز: ") + QString::number(*m_previewsLeft);
        text += QStringLiteral("\n\n") + *m_previewReply;
        if (m_previewHandoff)
            text += QStringLiteral("\n\n🛍 شروع فرآیند خرید دایرکت (Handoff) تشخیص داده شد");
        m_previewAnswer->setText(text);
    }
    m_previewAnswer->setVisible(m_previewReply.has_value());
}

// Sends the trial question and shows the reply. The page's action hold is taken before anything is
// cleared or sent, so a click that cannot get it leaves the previous answer on screen.
OwnedTask<> AssistantPage::runPreview()
{
    const QString text = m_previewText->toPlainText().trimmed();
    if (text.isEmpty())
        co_return;
    auto busy = actions().hold();
    if (!busy)
        co_return;
    m_previewButton->setBusy(true);
    // The old reply is cleared and the page drawn before the request, so an earlier answer is not
    // shown beside a new question while it runs, nor after a failure.
    m_previewReply.reset();
    m_previewHandoff = false;
    render();
    // A preview spends one of the day's runs: it goes out once, through the
    // page's actions (an answer lost on the way reloads the counts).
    const Json body{{"text", text.toStdString()}, {"persona_id", current().activePersonaId.toStdString()}};
    const std::optional<Json> data = co_await actions().run(
        {.request = [session = &m_session, body]() -> QCoro::Task<Json> {
             co_return answer::dataObject(co_await session->api().post(QStringLiteral("/channels/instagram/smart-assistant/preview"), body));
         },
         .reload = false},
        busy);
    // Done before the result is checked, so the button is usable again after a failure too.
    m_previewButton->setBusy(false);
    if (!data)
        co_return;
    // A null reply leaves nothing to show, yet the handoff mark and the remaining count are still
    // taken from the answer.
    m_previewReply = json::field(*data, "reply").is_null() ? std::nullopt : std::optional<QString>(json::text(*data, "reply"));
    m_previewHandoff = json::field(*data, "handoff") == Json(true);
    m_previewsLeft = json::wholePart(json::field(*data, "previews_remaining_today"));
    // Given up before the refresh below, so the hold does not last through a second request.
    busy.release();
    render();
    // A trial is charged like a real reply, so the wallet balance and the week's figures are
    // fetched again.
    co_await refreshOverviewQuiet();
}

} // namespace orvanta::engage
