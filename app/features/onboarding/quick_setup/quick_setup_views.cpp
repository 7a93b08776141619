/*
 * Builds the widget tree of each wizard step from a small struct of values and callbacks, and
 * turns channels into their Persian texts and icon names. A step function creates a frame, appends
 * its content to the frame's layout and returns a widget without a parent for the caller to place.
 * Control goes back to the page through the callbacks, which carry no text: what the user types
 * stays in the page's own line edits. Afterwards setStepBusy() and setStepError() change a built
 * view by searching its children, the first by button type, the second by object name.
 */
#include "features/onboarding/quick_setup/quick_setup_views.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/workspace_mode_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::onboarding::quick_setup {

namespace {

using ui::ButtonKind;
using ui::TextStyle;

// A step's frame: title, text, then its own content.
QWidget* stepFrame(const QString& title, const QString& text, QVBoxLayout** content)
{
    // The view has no parent yet, so the caller owns it until it is placed. The layout belongs to
    // the view; handing it out through content lets the step append its own widgets below the
    // text.
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* titleLabel = persianLabel(title, TextStyle::titleLarge);
    titleLabel->setObjectName(QStringLiteral("stepTitle"));
    layout->addWidget(titleLabel);
    // With an empty text no label is made at all, so no blank line is left and the view has no
    // "stepText" child.
    if (!text.isEmpty()) {
        QLabel* textLabel = persianLabel(text, TextStyle::bodyMedium, Tone::muted);
        textLabel->setObjectName(QStringLiteral("stepText"));
        layout->addWidget(textLabel);
    }
    layout->addSpacing(8);
    *content = layout;
    return view;
}

// A labelled text field; the field is the page's and outlives the view.
void addField(QVBoxLayout* layout, const QString& caption, QLineEdit* field, const QString& supporting = {})
{
    // A nested layout keeps caption, input and hint 6 pixels apart, while the step's own items
    // stay 12 apart. The field must not be null, though the view structs start with null pointers.
    auto* block = new QVBoxLayout;
    block->setSpacing(6);
    QLabel* captionLabel = persianLabel(caption, TextStyle::labelLarge);
    // The buddy ties the caption to the input, so that assistive tools can name the field by it.
    captionLabel->setBuddy(field);
    block->addWidget(captionLabel);
    block->addWidget(field);
    // A layout gives no room to a hidden widget, so a field that was hidden explicitly would be
    // missing from the step without this.
    field->show();
    if (!supporting.isEmpty())
        block->addWidget(persianLabel(supporting, TextStyle::bodySmall, Tone::muted));
    // Joining the step's layout makes the view the parent of the field. The page must therefore
    // take the field back before it deletes the view, or the field is deleted with it.
    layout->addLayout(block);
}

// The step's save: a filled button that shows a spinner while it runs.
QPushButton* saveButton(const QString& text, const Action& onPressed)
{
    // A BusyButton, because setStepBusy() looks for that type. Without an action the button is
    // still shown, but a click does nothing. The button is also the context of the connection,
    // which ends with it.
    auto* button = new ui::BusyButton(text, ButtonKind::filled);
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, onPressed);
    return button;
}

// The refusal of the last save, hidden while there is none.
QLabel* stepErrorLabel(const QString& error)
{
    // The label is made even when there is no error, so that setStepError() has something to fill
    // in later without a rebuild. The object name is the link between the two and must be the same
    // in both.
    QLabel* label = ui::errorLabel(error);
    label->setObjectName(QStringLiteral("stepError"));
    ui::setTextStyle(label, TextStyle::bodyMedium);
    // AlignAbsolute pins the text to the physical right. Plain AlignRight is mirrored in a
    // right-to-left layout and would put it on the left.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

} // namespace

// Searches the whole view for busy buttons at any depth. An IconTextButton is one too, but it
// takes part only if its showsBusy() says so: on the product step the seed button does, having
// been set to, and a view without a matching button is left as it is. A null view is allowed and
// does nothing.
void setStepBusy(QWidget* view, bool busy)
{
    if (!view)
        return;
    for (ui::BusyButton* button : view->findChildren<ui::BusyButton*>()) {
        const auto* iconText = qobject_cast<IconTextButton*>(button);
        if (!iconText || iconText->showsBusy())
            button->setBusy(busy);
    }
}

// Changes the label made by stepErrorLabel() in place, so the typed text and the focus stay as
// they are. An empty error clears and hides it. Nothing happens for a null view or for a step
// without such a label: the profile, store and product steps have one, the others do not.
void setStepError(QWidget* view, const QString& error)
{
    if (QLabel* label = view ? view->findChild<QLabel*>(QStringLiteral("stepError")) : nullptr) {
        label->setText(error);
        label->setVisible(!error.isEmpty());
    }
}

// The bare name of a channel, also set into the middle of longer sentences by connectStep(), so it
// carries no punctuation. The switch has no default, which lets a compiler warn when a new channel
// is not handled; a value outside the list gives an empty string.
QString channelLabel(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("تلگرام");
    case QuickSetupChannel::bale:
        return QStringLiteral("بله");
    case QuickSetupChannel::instagram:
        return QStringLiteral("اینستاگرام");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("وردپرس");
    }
    return {};
}

// A full sentence for the channel's card, with its own full stop, unlike channelPrerequisite().
QString channelDescription(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("فروش و پشتیبانی مستقیم در چت تلگرام با ربات فروشگاه.");
    case QuickSetupChannel::bale:
        return QStringLiteral("همان تجربه فروش رباتی برای مشتریانی که در بله هستند.");
    case QuickSetupChannel::instagram:
        return QStringLiteral("اینباکس دایرکت و اتوماسیون کامنت متصل به کاتالوگ.");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("همگام\u200Cسازی محصولات و سفارش\u200Cهای ووکامرس با هاب.");
    }
    return {};
}

// A phrase without a final full stop, because it is used in two places: chooseChannelStep() puts a
// caption before it, and connectStep() adds the full stop itself.
QString channelPrerequisite(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("توکن بات از @BotFather");
    case QuickSetupChannel::bale:
        return QStringLiteral("توکن بات از ربات\u200Cساز بله");
    case QuickSetupChannel::instagram:
        return QStringLiteral("حساب Professional (Business/Creator)");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("سایت ووکامرس و نصب پلاگین اروانتا");
    }
    return {};
}

// Icon names for the cards of chooseChannelStep(). The buttons of connectStep() use icons of their
// own.
QString channelIcon(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("send");
    case QuickSetupChannel::bale:
        return QStringLiteral("chat_bubble");
    case QuickSetupChannel::instagram:
        return QStringLiteral("photo_camera");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("public");
    }
    return {};
}

// Shows the place of the step in the list the caller passes, normally wizardSteps(). That list
// depends on the status: with a store and outside Instagram-DM mode it has six steps, so product,
// at index 2, gives n = 3, total = 6 and a half-full bar. Without a store two more steps come
// before it, and the same step is 5 of 8.
QWidget* stepHeader(QuickSetupStep step, const QList<QuickSetupStep>& steps)
{
    const qsizetype position = steps.indexOf(step);
    // A step can be missing from the list, such as the store step once a store exists. indexOf()
    // then gives -1, and the header shows the first place instead of zero.
    const qint64 n = position < 0 ? 1 : position + 1;
    // An empty list counts as one step, which keeps the division below from dividing by zero and
    // shows 1 of 1 with a full bar.
    const qint64 total = steps.isEmpty() ? 1 : steps.size();
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("stepHeader"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* counter = persianLabel(QStringLiteral("گام ") + AppFormatters::integer(n) + QStringLiteral(" از ")
                                       + AppFormatters::integer(total),
                                   TextStyle::labelLarge, Tone::muted);
    counter->setObjectName(QStringLiteral("stepCounter"));
    layout->addWidget(counter);
    // Both numbers are converted first; whole-number division would give 0 for every step but the
    // last.
    layout->addWidget(new LinearProgress(qreal(n) / qreal(total)));
    return header;
}

QWidget* welcomeStep(const WelcomeView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("فروشگاه را آماده کنید"),
                              QStringLiteral("نوع فروشگاه، نام شما، ساخت فروشگاه و اتصال کانال را قدم\u200Cبه\u200Cقدم انجام می\u200Cدهید. "
                                             "بعضی مراحل را می\u200Cتوانید رد کنید."),
                              &layout);
    layout->addWidget(
        stepButton(QStringLiteral("شروع راه\u200Cاندازی"), ButtonKind::filled, view.onStart, QStringLiteral("rocket_launch")));
    // The way out is offered only when the page allows leaving. The start button above does not
    // depend on this.
    if (view.canLeave)
        layout->addWidget(stepButton(QStringLiteral("فعلاً رد کن"), ButtonKind::text, view.onDismiss), 0, Qt::AlignHCenter);
    return step;
}

QWidget* profileStep(const ProfileView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("نام شما"), QStringLiteral("این نام در تیم فروشگاه و پشتیبانی نمایش داده می\u200Cشود."),
                              &layout);
    // The view neither reads nor checks the name. The save action takes no argument, so the page
    // has to read the text from its own field.
    addField(layout, QStringLiteral("نام و نام خانوادگی"), view.name);
    layout->addSpacing(4);
    layout->addWidget(saveButton(QStringLiteral("ادامه"), view.onSave));
    // Placed last, under the button, so a refusal that appears later does not push the field or
    // the button down.
    layout->addWidget(stepErrorLabel(view.error));
    return step;
}

QWidget* chooseWorkspaceStep(const ChooseWorkspaceView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("چطور می\u200Cخواهید شروع کنید؟"),
                              QStringLiteral("بعداً می\u200Cتوانید از منو بین حالت فقط اینستاگرام و همه امکانات جابه\u200Cجا شوید. دادهٔ "
                                             "فروشگاه پاک نمی\u200Cشود."),
                              &layout);
    // The cards have to be given a mode, so a missing choice is passed as full and both marks are
    // taken off again below. Without that second step the user would see full as already picked.
    auto* cards = new WorkspaceModeCards(view.selected.value_or(WorkspaceMode::full), view.onSelect);
    // Nothing chosen yet: neither card is marked.
    if (!view.selected) {
        cards->card(WorkspaceMode::instagramDm)->setSelected(false);
        cards->card(WorkspaceMode::full)->setSelected(false);
    }
    layout->addWidget(cards);
    return step;
}

QWidget* storeStep(const StoreView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("ساخت فروشگاه"),
                              QStringLiteral("یک نام برای فروشگاه خود انتخاب کنید. بعداً می\u200Cتوانید فروشگاه\u200Cهای بیشتری بسازید."),
                              &layout);
    addField(layout, QStringLiteral("نام فروشگاه"), view.storeName);
    // Optional for the user, but the field itself must exist: addField() uses the pointer without
    // checking it.
    addField(layout, QStringLiteral("کد دعوت (اختیاری)"), view.inviteCode,
             QStringLiteral("اگر کسی شما را دعوت کرده، کد او را اینجا بزنید"));
    layout->addSpacing(4);
    layout->addWidget(saveButton(QStringLiteral("ایجاد فروشگاه"), view.onCreate));
    layout->addWidget(stepErrorLabel(view.error));
    return step;
}

QWidget* productStep(const ProductView& view)
{
    QString text;
    // An existing product decides before the mode does, so the Instagram-DM wording appears only
    // while there is no product.
    if (view.hasProduct)
        text = QStringLiteral("می\u200Cتوانید محصول دیگری اضافه کنید یا ادامه دهید.");
    else if (view.instagramDm)
        text = QStringLiteral("یک محصول برای اتصال به دایرکت و خرید خودکار کافی است. می\u200Cتوانید بعداً هم اضافه کنید.");
    else
        text = QStringLiteral("یک محصول کافی است تا فروش شروع شود. می\u200Cتوانید با یک کلیک محصولات تستی بسازید یا از "
                              "دیجی\u200Cکالا/ترب کپی کنید.");
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(view.hasProduct ? QStringLiteral("محصول ثبت شد") : QStringLiteral("اولین محصول"), text, &layout);

    // Adds a button at full width, or at its natural width in the middle when centred is set. It
    // holds the layout by reference and is used only inside this function.
    const auto add = [&](QPushButton* b, bool centred = false) {
        if (centred)
            layout->addWidget(b, 0, Qt::AlignHCenter);
        else
            layout->addWidget(b);
    };

    // The two branches use different actions: onContinue belongs to the first, onSeed and onSkip
    // to the second. Quick import and the product form can appear in both, and are left out when
    // their callback is empty.
    if (view.hasProduct) {
        auto* done = new QWidget;
        auto* row = new QHBoxLayout(done);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new AppIconView(QStringLiteral("check_circle"), 22, AppContext::of(nullptr).colors().primary,
                                       AppAssets::IconStyle::Filled));
        row->addWidget(persianLabel(QStringLiteral("حداقل یک محصول ثبت شده است"), TextStyle::bodyLarge), 1);
        layout->addWidget(done);
        add(stepButton(QStringLiteral("ادامه"), ButtonKind::filled, view.onContinue));
        if (view.onQuickImport)
            add(stepButton(QStringLiteral("افزودن سریع محصول دیگر"), ButtonKind::outlined, view.onQuickImport,
                           QStringLiteral("bolt")));
        if (view.onProductForm)
            add(stepButton(QStringLiteral("ورود دستی محصول دیگر"), ButtonKind::text, view.onProductForm), true);
    } else {
        // Built directly and not through stepButton(), whose QPushButton pointer does not offer
        // setShowsBusy().
        auto* seed = new IconTextButton(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"), ButtonKind::filled,
                                        QStringLiteral("auto_awesome"));
        // Lets setStepBusy() turn the spinner on here. The other icon buttons of this step are not
        // set this way.
        seed->setShowsBusy(true);
        if (view.onSeed)
            QObject::connect(seed, &QPushButton::clicked, seed, view.onSeed);
        add(seed);
        QLabel* note = persianLabel(QStringLiteral("محصولات نمونه با عکس و قیمت آماده اضافه می\u200Cشوند تا ربات را فوراً تست کنید"),
                                    TextStyle::bodySmall, Tone::muted);
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note);
        if (view.onQuickImport)
            add(stepButton(QStringLiteral("کپی سریع از دیجی\u200Cکالا یا ترب"), ButtonKind::outlined, view.onQuickImport,
                           QStringLiteral("bolt")));
        if (view.onProductForm)
            add(stepButton(QStringLiteral("ورود دستی محصول"), ButtonKind::outlined, view.onProductForm, QStringLiteral("edit")));
        add(stepButton(QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)"), ButtonKind::text, view.onSkip),
            true);
    }
    // Shared by both branches, so setStepError() works with or without a product.
    layout->addWidget(stepErrorLabel(view.error));
    return step;
}

QWidget* chooseChannelStep(const ChooseChannelView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("کانال اصلی فروش"),
                              QStringLiteral("یک کانال را انتخاب کنید. بعداً می\u200Cتوانید کانال\u200Cهای دیگر را هم وصل کنید."), &layout);
    // The cards follow the order of the list, and the page decides which channels are in it. An
    // empty list leaves just the skip button.
    for (const QuickSetupChannel channel : view.channels) {
        // The optional is read only after it is known to hold a value. Both sides are turned into
        // the plain enum, so the comparison is one of enum values.
        const bool selected = view.selected && QuickSetupChannel::Value(*view.selected) == QuickSetupChannel::Value(channel);
        // Copied because view is a reference that need not live until the click. Capturing view
        // itself could leave the card with a dangling reference.
        const auto onSelect = view.onSelect;
        layout->addWidget(choiceCard(channelIcon(channel), channelLabel(channel),
                                     {channelDescription(channel), QStringLiteral("پیش\u200Cنیاز: ") + channelPrerequisite(channel)},
                                     selected,
                                     [onSelect, channel] {
                                         // The card is clickable either way, so an empty callback
                                         // is caught here, at the click.
                                         if (onSelect)
                                             onSelect(channel);
                                     },
                                     channel.name()));
    }
    layout->addWidget(stepButton(QStringLiteral("فعلاً کانال وصل نمی\u200Cکنم"), ButtonKind::text, view.onSkip), 0,
                      Qt::AlignHCenter);
    return step;
}

QWidget* connectStep(const ConnectView& view)
{
    // Without a channel the title falls back to the general word for one, the text asks for a
    // choice first, and the connect button below is left out.
    const QString title = QStringLiteral("اتصال ") + (view.channel ? channelLabel(*view.channel) : QStringLiteral("کانال"));
    const QString text = view.channel ? QStringLiteral("حالا ") + channelLabel(*view.channel) + QStringLiteral(" را وصل کنید. ")
            + channelPrerequisite(*view.channel) + QStringLiteral(".")
                                      : QStringLiteral("ابتدا یک کانال انتخاب کنید.");
    // Repeats the frame of stepFrame() by hand, because the badge has to stand in the title's row.
    // Margins, spacing and the object names "stepTitle" and "stepText" match the ones there and
    // should be changed together.
    auto* step = new QWidget;
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    QLabel* titleLabel = persianLabel(title, TextStyle::titleLarge);
    titleLabel->setObjectName(QStringLiteral("stepTitle"));
    titleRow->addWidget(titleLabel, 1);
    titleRow->addWidget(statusBadge(view.connected), 0, Qt::AlignVCenter);
    layout->addLayout(titleRow);
    QLabel* textLabel = persianLabel(text, TextStyle::bodyMedium, Tone::muted);
    textLabel->setObjectName(QStringLiteral("stepText"));
    layout->addWidget(textLabel);
    layout->addSpacing(8);

    // Needs both a channel and a page to open. The same callback serves connecting and managing;
    // just the caption and the icon differ.
    if (view.channel && view.onOpenConnect) {
        if (view.connected)
            layout->addWidget(
                stepButton(QStringLiteral("مدیریت اتصال"), ButtonKind::filled, view.onOpenConnect, QStringLiteral("settings")));
        else
            layout->addWidget(stepButton(QStringLiteral("اتصال ") + channelLabel(*view.channel), ButtonKind::filled,
                                         view.onOpenConnect, QStringLiteral("link")));
    }
    // Once connected, continuing takes the place of changing and skipping. This does not look at
    // the channel, so a step without one can still be skipped.
    if (view.connected) {
        layout->addWidget(stepButton(QStringLiteral("ادامه"), ButtonKind::tonal, view.onContinue));
    } else {
        if (view.mayChange)
            layout->addWidget(stepButton(QStringLiteral("تغییر کانال"), ButtonKind::text, view.onChange), 0, Qt::AlignHCenter);
        layout->addWidget(stepButton(QStringLiteral("رد کردن این مرحله"), ButtonKind::text, view.onSkip), 0, Qt::AlignHCenter);
    }
    return step;
}

QWidget* finishStep(const FinishView& view)
{
    const QuickSetupStatus& status = view.status;
    // Decides the wording and the checklist below. The mode is the store's own or, before there is
    // a store, the one picked in the wizard.
    const bool dm = status.isInstagramDm();
    QString title;
    // The order matters: an activated store also meets the second condition and would get the
    // wrong title if that came first. In Instagram-DM mode a product with just Telegram active is
    // not activated, so it gets the second title.
    if (status.isActivated())
        title = QStringLiteral("فروشگاه آماده است");
    else if (status.hasProduct || status.anyChannelReady())
        title = QStringLiteral("چند کار تا اولین فروش مانده");
    else
        title = QStringLiteral("هر وقت آماده بودید ادامه دهید");
    QString text;
    if (status.isActivated())
        text = dm ? QStringLiteral("محصول و اینستاگرام آماده\u200Cاند. از خانه، پرداخت و خرید در دایرکت را هم چک کنید.")
                  : QStringLiteral("محصول و حداقل یک کانال آماده است. از داشبورد می\u200Cتوانید فروش را دنبال کنید.");
    else
        text = dm ? QStringLiteral("برای آماده\u200Cشدن فروشگاه، حداقل یک محصول و اتصال اینستاگرام لازم است. جزئیات صف یا OAuth "
                                   "در صفحه اتصال است.")
                  : QStringLiteral("وضعیت فعلی را در داشبورد می\u200Cبینید و هر زمان خواستید راه\u200Cاندازی را ادامه می\u200Cدهید.");
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(title, text, &layout);
    // The four rows mirror the conditions of isActivated(): all are done exactly when it is true.
    // A condition added there needs a row here, or the list could look complete while the title
    // says otherwise.
    layout->addWidget(statusRow(QStringLiteral("نام شما"), !status.needsProfile));
    layout->addWidget(statusRow(QStringLiteral("فروشگاه"), status.hasStore));
    layout->addWidget(statusRow(QStringLiteral("محصول"), status.hasProduct));
    // In Instagram-DM mode only Instagram counts. Otherwise any channel will do, and an API key
    // counts as one.
    if (dm)
        layout->addWidget(statusRow(QStringLiteral("اتصال اینستاگرام"), status.instagramActive));
    else
        layout->addWidget(statusRow(QStringLiteral("کانال فروش"), status.anyChannelReady()));
    layout->addSpacing(8);
    layout->addWidget(
        stepButton(dm ? QStringLiteral("ورود به خانه") : QStringLiteral("ورود به داشبورد"), ButtonKind::filled, view.onLeave));
    // Offered as long as something is missing; an activated store has just the way out.
    if (!status.isActivated())
        layout->addWidget(stepButton(QStringLiteral("ادامه راه\u200Cاندازی"), ButtonKind::text, view.onContinue), 0,
                          Qt::AlignHCenter);
    return step;
}

} // namespace orvanta::onboarding::quick_setup
