// The smart assistant's rules tab: checkout and voice replies, product
// suggestions, when the assistant resumes after a person replied, working
// hours, escalation and approval keywords.
#include "features/engage/assistant_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/ui.h"
#include "features/engage/engage_models.h"
#include "features/engage/engage_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

// Minutes offered as resume chips; 0 is the "Off" chip. fromJson accepts whole numbers from 0 to
// 1440, so a stored 45 is valid yet has no chip here, and renderRules then marks none of them.
const int resumeChoices[] = {0, 15, 30, 60, 120};

} // namespace

// Creates the controls once and ties them to the form. Controls with a plain value are bound to
// m_form by key; the resume chips, day boxes and time buttons have no binding, so their handlers
// write the change and renderRules paints the result. It must run before renderRules, which uses
// the members set here without checking them. The tab is returned without a parent, so the caller
// has to place it.
QWidget* AssistantPage::buildRulesTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    auto* handoff = switchRow(tr2(u"اجازهٔ شروع خرید از دستیار", u"Allow assistant to start checkout"),
                              tr2(u"با انتخاب مشتری، مسیر خرید در دایرکت شروع شود", u"When the customer picks a product, start DM checkout"), tab);
    handoff->setObjectName(QStringLiteral("handoffSwitch"));
    m_form->bind(QStringLiteral("allow_checkout_handoff"), handoff);
    // The switch's parent widget goes into the column, not the switch: adding the switch itself
    // would move it out of the row it was built in.
    column->addWidget(handoff->parentWidget());
    auto* audio = switchRow(QStringLiteral("پاسخ خودکار به پیام‌های صوتی (ویس)"),
                            QStringLiteral("تبدیل ویس مشتری به متن و پاسخ‌دهی هوشمند بر اساس موجودی و کاتالوگ"), tab);
    audio->setObjectName(QStringLiteral("audioSwitch"));
    m_form->bind(QStringLiteral("allow_audio_replies"), audio);
    column->addWidget(audio->parentWidget());
    column->addWidget(ui::fieldLabel(tr2(u"حداکثر پیشنهاد محصول", u"Max product suggestions"), tab));
    m_suggestions = new QSlider(Qt::Horizontal, tab);
    m_suggestions->setObjectName(QStringLiteral("suggestionsSlider"));
    // The same limits that fromJson clamps max_product_suggestions to, so a loaded value always
    // fits the slider. Change both together.
    m_suggestions->setRange(1, 3);
    m_suggestions->setPageStep(1);
    m_suggestions->setTickPosition(QSlider::TicksBelow);
    m_suggestions->setTickInterval(1);
    m_form->bind(QStringLiteral("max_product_suggestions"), m_suggestions);
    // The number it stands at, beside it: a slider alone does not say it.
    auto* suggestionsRow = new QHBoxLayout;
    m_suggestions->setMaximumWidth(420);
    suggestionsRow->addWidget(m_suggestions, 1);
    // Starts without text; renderRules writes the first number, because valueChanged fires only
    // when the value really changes.
    m_suggestionsValue = ui::label({}, ui::TextStyle::titleMedium, tab);
    m_suggestionsValue->setObjectName(QStringLiteral("suggestionsValue"));
    m_suggestionsValue->setMinimumWidth(24);
    m_suggestionsValue->setAlignment(Qt::AlignCenter);
    suggestionsRow->addWidget(m_suggestionsValue);
    suggestionsRow->addStretch(1);
    // The label is the connection's context object, so Qt drops the connection when the label is
    // destroyed and the captured pointer is not used after that.
    connect(m_suggestions, &QSlider::valueChanged, m_suggestionsValue, [label = m_suggestionsValue](int value) { label->setText(AppFormatters::integer(value)); });
    column->addLayout(suggestionsRow);
    column->addWidget(ui::fieldLabel(tr2(u"بازگشت دستیار بعد از پاسخ انسانی", u"Resume assistant after human reply"), tab));
    column->addWidget(wrapped(ui::mutedLabel(tr2(u"اگر از اینباکس جواب دادید و مدتی پاسخی ندادید، با پیام بعدی مشتری اتوماسیون (و دستیار) دوباره فعال می‌شود.",
                                                 u"If you reply from the inbox and then stay silent, the next customer message can resume automation (and the assistant)."),
                                             ui::TextStyle::bodySmall, tab)));
    // Built once and only marked on render: a chip rebuilt under the
    // keyboard would take the focus with it. They wrap on a narrow window.
    auto* resumeBox = new QWidget(tab);
    auto* resumeFlow = new FlowLayout(resumeBox);
    resumeFlow->setContentsMargins(0, 0, 0, 0);
    // Each pass makes one chip: 0 gives "Off" with the object name resume_0, 15 gives "15 min"
    // with resume_15.
    for (int minutes : resumeChoices) {
        auto* chip = ui::button(minutes == 0 ? tr2(u"خاموش", u"Off") : AppFormatters::integer(minutes) + tr2(u" دقیقه", u" min"), ui::ButtonKind::outlined,
                                {}, resumeBox);
        chip->setObjectName(QStringLiteral("resume_") + QString::number(minutes));
        chip->setCheckable(true);
        // renderRules reads this property back to decide which chip matches the settings, so the
        // property name must stay the same in both places.
        chip->setProperty("minutes", minutes);
        // The minutes are captured by value, since the loop variable is gone by the time a click
        // arrives.
        connect(chip, &QPushButton::clicked, this, [this, minutes] {
            m_form->setValue(QStringLiteral("resume"), minutes);
            // A second click on the chosen chip changes nothing but its check.
            renderRules();
        });
        actions().guard(chip);
        resumeFlow->addWidget(chip);
        m_resumeChips << chip;
    }
    column->addWidget(resumeBox);

    auto* advanced = new QWidget;
    auto* adv = new QVBoxLayout(advanced);
    auto* hours = new QCheckBox(tr2(u"فقط در ساعات کاری پاسخ بده", u"Reply only during working hours"), advanced);
    hours->setObjectName(QStringLiteral("hoursSwitch"));
    m_form->bind(QStringLiteral("hours_enabled"), hours);
    adv->addWidget(hours);
    // Holds the days and times, so that renderRules can hide them together when working hours are
    // off. The outside-hours message is added to the advanced column instead and stays visible
    // either way.
    m_hoursBox = new QWidget(advanced);
    auto* hoursColumn = new QVBoxLayout(m_hoursBox);
    hoursColumn->addWidget(ui::fieldLabel(QStringLiteral("روزهای فعالیت:"), m_hoursBox));
    auto* days = new QWidget(m_hoursBox);
    auto* dayFlow = new FlowLayout(days);
    dayFlow->setContentsMargins(0, 0, 0, 0);
    // The numbers are the stored day values, 0 for Sunday up to 6 for Saturday. The list order is
    // only the display order, with Saturday first, so reordering it is harmless but renumbering it
    // would change what saved settings mean.
    const QList<std::pair<int, QString>> dayNames{{6, QStringLiteral("شنبه")},     {0, QStringLiteral("یکشنبه")},   {1, QStringLiteral("دوشنبه")},
                                                  {2, QStringLiteral("سه‌شنبه")},  {3, QStringLiteral("چهارشنبه")}, {4, QStringLiteral("پنجشنبه")},
                                                  {5, QStringLiteral("جمعه")}};
    for (const auto& [day, name] : dayNames) {
        auto* chip = new QCheckBox(name, days);
        chip->setObjectName(QStringLiteral("day_") + QString::number(day));
        chip->setProperty("day", day);
        // Listens to clicked and not toggled: setChecked in renderRules emits toggled but never
        // clicked, so painting the boxes does not come back as an edit. toggleDay refuses to drop
        // the last remaining day, so the settings, not the click, decide the final check mark.
        connect(chip, &QCheckBox::clicked, this, [this, day](bool on) { edit([&](AssistantSettings& st) { st.toggleDay(day, on); }); });
        dayFlow->addWidget(chip);
        m_dayChips << chip;
    }
    hoursColumn->addWidget(days);
    auto* times = new QHBoxLayout;
    // Both time buttons are created without text; renderRules fills in the stored times.
    m_startButton = ui::button({}, ui::ButtonKind::outlined, QStringLiteral("schedule"), m_hoursBox);
    m_startButton->setObjectName(QStringLiteral("startTime"));
    m_endButton = ui::button({}, ui::ButtonKind::outlined, QStringLiteral("schedule"), m_hoursBox);
    m_endButton->setObjectName(QStringLiteral("endTime"));
    // pickTime is a coroutine, so it is handed to launch instead of being called plainly. The flag
    // picks the end of the window: true edits the start, false the end.
    connect(m_startButton, &QPushButton::clicked, this, [this] { launch(this, pickTime(true)); });
    connect(m_endButton, &QPushButton::clicked, this, [this] { launch(this, pickTime(false)); });
    times->addWidget(m_startButton);
    times->addWidget(m_endButton);
    times->addStretch(1);
    hoursColumn->addLayout(times);
    adv->addWidget(m_hoursBox);
    adv->addWidget(ui::fieldLabel(tr2(u"پیام خارج از ساعت", u"Outside-hours message"), advanced));
    m_outside = twoLineField({}, advanced, "outsideMessage");
    m_form->bind(QStringLiteral("outside_message"), m_outside);
    adv->addWidget(m_outside);
    adv->addWidget(ui::fieldLabel(tr2(u"موضوعات ممنوع", u"Forbidden topics"), advanced));
    m_forbiddenRules = twoLineField(tr2(u"با ویرگول جدا کنید", u"Comma-separated"), advanced, "forbiddenRules");
    // Forbidden topics are stored in a Persona, not at the top level of the settings, and this
    // field goes through setForbiddenText instead of a form key. textChanged also fires when code
    // replaces the text, so the handler runs then too.
    connect(m_forbiddenRules, &QPlainTextEdit::textChanged, this, [this] { setForbiddenText(m_forbiddenRules->toPlainText()); });
    adv->addWidget(m_forbiddenRules);
    adv->addWidget(ui::fieldLabel(tr2(u"ارجاع به انسان", u"Escalate to human"), advanced));
    m_escalation = twoLineField(tr2(u"کلیدواژه‌هایی مثل شکایت، مرجوعی (با ویرگول)", u"Keywords like complaint, return (comma-separated)"), advanced, "escalation");
    m_form->bind(QStringLiteral("escalation"), m_escalation);
    adv->addWidget(m_escalation);
    // Empty until renderRules finds more than maxKeywords entries in the field above.
    m_escalationNote = ui::errorLabel({}, advanced);
    m_escalationNote->setObjectName(QStringLiteral("escalationNote"));
    adv->addWidget(m_escalationNote);
    auto* approvalSwitch = new QCheckBox(tr2(u"قبل از ارسال، برای کلمات حساس تأیید بگیر", u"Require approval for sensitive keywords before sending"), advanced);
    approvalSwitch->setObjectName(QStringLiteral("approvalSwitch"));
    m_form->bind(QStringLiteral("approval_enabled"), approvalSwitch);
    adv->addWidget(approvalSwitch);
    adv->addWidget(ui::fieldLabel(tr2(u"تأیید انسانی", u"Human approval"), advanced));
    m_approval = twoLineField(tr2(u"کلیدواژه‌های حساس (با ویرگول)", u"Sensitive keywords (comma-separated)"), advanced, "approvalKeywords");
    m_form->bind(QStringLiteral("approval_keywords"), m_approval);
    adv->addWidget(m_approval);
    m_approvalNote = ui::errorLabel({}, advanced);
    m_approvalNote->setObjectName(QStringLiteral("approvalNote"));
    adv->addWidget(m_approvalNote);
    column->addWidget(expandableSection(tr2(u"تنظیمات پیشرفته", u"Advanced settings"), {}, advanced, "advancedToggle", tab));
    auto* save = new ui::BusyButton(tr2(u"ذخیره", u"Save"), ui::ButtonKind::filled, tab);
    save->setObjectName(QStringLiteral("saveRules"));
    m_form->setSaveButton(save);
    // The explicit this-> is required: the local button named save hides the member function of
    // the same name.
    connect(save, &QPushButton::clicked, this, [this] { launch(this, this->save(false)); });
    column->addWidget(save, 0, Qt::AlignLeading);
    // Takes up the spare height, so the controls stay together at the top of a tall tab.
    column->addStretch(1);
    return tab;
}

// Paints what the form bindings do not cover: the number beside the slider, chip and day marks,
// the hours box, time texts and keyword notes. It changes widgets only, never the settings, so it
// can be run again at any time after the tab is built.
void AssistantPage::renderRules()
{
    const AssistantSettings s = current();
    // Read from the slider and not from the settings copy, so the number agrees with the handle
    // beside it.
    m_suggestionsValue->setText(AppFormatters::integer(m_suggestions->value()));
    for (QPushButton* chip : m_resumeChips) {
        // At most one chip matches, as the choices are distinct. setChecked does not emit clicked,
        // so the chip handler that calls this method is not entered again.
        const bool chosen = chip->property("minutes").toInt() == s.humanIdleResumeMinutes;
        chip->setChecked(chosen);
        ui::setButtonKind(chip, chosen ? ui::ButtonKind::filled : ui::ButtonKind::outlined);
    }

    m_hoursBox->setVisible(s.hoursEnabled);
    for (QCheckBox* chip : m_dayChips)
        chip->setChecked(s.days.contains(chip->property("day").toInt()));
    m_startButton->setText(QStringLiteral("از ساعت: ") + s.start);
    m_endButton->setText(QStringLiteral("تا ساعت: ") + s.end);
    // Returns the note for a text with too many keywords, else an empty string: 31 entries give
    // the note, 30 do not. The cut itself happens in toJson. The 30 is written into both messages,
    // so they must be edited if maxKeywords changes.
    auto over = [](const QString& text) {
        return splitKeywords(text).size() > maxKeywords
            ? tr2(u"فقط ۳۰ کلیدواژه اول نگه داشته می‌شود.", u"Only the first 30 keywords are kept.")
            : QString();
    };
    m_escalationNote->setText(over(m_escalation->toPlainText()));
    // An empty note is hidden so that it takes no space in the layout.
    m_escalationNote->setVisible(!m_escalationNote->text().isEmpty());
    m_approvalNote->setText(over(m_approval->toPlainText()));
    m_approvalNote->setVisible(!m_approvalNote->text().isEmpty());
}

// Shows a dialog for one end of the working hours, waits for it without blocking, and stores the
// answer under "start" or "end". The flag is taken by value, so it is still valid when the
// coroutine resumes.
OwnedTask<> AssistantPage::pickTime(bool start)
{
    const AssistantSettings s = current();
    // The fallback hours match the default window of 10:00 to 18:00. A stored start of "abc" opens
    // at 10:00, and an end of "18:75" opens at 18:00.
    const auto [hour, minute] = timeParts(start ? s.start : s.end, start ? 10 : 18);
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("timeDialog"), start ? QStringLiteral("از ساعت") : QStringLiteral("تا ساعت")));
    auto* time = new QTimeEdit(dialog.get());
    time->setObjectName(QStringLiteral("timeEdit"));
    // Hours then minutes, left to right, in both languages. Set before the
    // format: a time edit that is right to left when given its format puts
    // the minutes first.
    time->setLayoutDirection(Qt::LeftToRight);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    // timeParts yields only hours 0 to 23 and minutes 0 to 59, so this QTime is always valid.
    time->setTime(QTime(hour, minute));
    // Typed, or stepped with the arrow keys and the wheel: the theme draws a
    // spin box's buttons as empty boxes.
    time->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dialog->body()->addWidget(time);
    dialog->addConfirmActions(tr2(u"تأیید", u"OK"));
    // Any result but OK ends here, before the form is touched.
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // Rebuilt with timeText so the stored form has two digits on each side: 9 and 5 become
    // "09:05".
    const QString chosen = timeText(time->time().hour(), time->time().minute());
    m_form->setValue(start ? QStringLiteral("start") : QStringLiteral("end"), chosen.toStdString());
}

} // namespace orvanta::engage
