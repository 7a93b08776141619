#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/onboarding/quick_setup/quick_setup_views.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::onboarding {

namespace {

Q_LOGGING_CATEGORY(lcQuickSetup, "orvanta.quicksetup")

// The wizard is a form: its column stays readable on wide windows.
constexpr int columnMaxWidth = 720;

QString loadFailedText()
{
    return QStringLiteral("بارگذاری وضعیت راه\u200Cاندازی ممکن نشد.");
}

QLineEdit* makeField(const QString& objectName, const QString& iconName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->addAction(AppAssets::icon(iconName), QLineEdit::LeadingPosition);
    field->hide();
    return field;
}

// Every failure of the status's load says the same.
QCoro::Task<Json> fetchStatus(SessionState& session)
{
    try {
        co_return co_await QuickSetupStatus::fetch(session);
    } catch (const std::exception& e) {
        qCWarning(lcQuickSetup) << "the status could not be loaded:" << e.what();
    }
    throw ApiException(loadFailedText(), 0);
}

QuickSetupStatus readStatus(const Json& snapshot)
{
    try {
        return QuickSetupStatus::read(snapshot);
    } catch (const std::exception& e) {
        qCWarning(lcQuickSetup) << "the status could not be read:" << e.what();
    }
    throw ApiException(loadFailedText(), 0);
}

} // namespace

QuickSetupPage::QuickSetupPage(SessionState& session, bool resume, std::function<void()> onSessionChanged,
                               QWidget* parent)
    : AppPage(QStringLiteral("راه\u200Cاندازی سریع"), parent)
    , m_session(session)
    , m_resume(resume)
    , m_onSessionChanged(std::move(onSessionChanged))
{
    setObjectName(QStringLiteral("quickSetupPage"));
    // Persian texts in either language, so always laid out right to left.
    setLayoutDirection(Qt::RightToLeft);

    // The three fields belong to the page: rebuilding a step never loses what was typed.
    m_nameField = makeField(QStringLiteral("nameField"), QStringLiteral("person"), this);
    m_storeNameField = makeField(QStringLiteral("storeNameField"), QStringLiteral("storefront"), this);
    m_inviteCodeField = makeField(QStringLiteral("inviteCodeField"), QStringLiteral("redeem"), this);
    m_inviteCodeField->setInputMethodHints(Qt::ImhPreferUppercase);
    m_inviteCodeField->setLayoutDirection(Qt::LeftToRight);
    connect(m_nameField, &QLineEdit::returnPressed, this, [this] { start(&QuickSetupPage::saveProfile, "save the name"); });
    connect(m_storeNameField, &QLineEdit::returnPressed, this, [this] { m_inviteCodeField->setFocus(); });
    connect(m_inviteCodeField, &QLineEdit::returnPressed, this,
            [this] { start(&QuickSetupPage::createStore, "create the store"); });

    // The back button exists from the start, so the page decides what it does.
    QToolButton* backButton = appBar()->showBackButton([this] { goBack(); });
    backButton->hide();
    m_later = ui::button(QStringLiteral("بعداً"), ui::ButtonKind::text);
    m_later->setObjectName(QStringLiteral("laterButton"));
    connect(m_later, &QPushButton::clicked, this, [this] { start(&QuickSetupPage::leaveForLater, "leave for later"); });
    appBar()->addActionWidget(m_later);

    for (QWidget* control : {static_cast<QWidget*>(m_nameField), static_cast<QWidget*>(m_storeNameField),
                             static_cast<QWidget*>(m_inviteCodeField), static_cast<QWidget*>(m_later),
                             static_cast<QWidget*>(backButton)})
        actions().guard(control);
    connect(&actions(), &PageActions::busyChanged, this, &QuickSetupPage::showBusy);
    connect(&state(), &PageState::changed, this, &QuickSetupPage::updateLeaveControls);

    setContent(buildContent());
    updateLeaveControls();
    reload();
}

QuickSetupPage::~QuickSetupPage()
{
    // The frame's state and actions still signal while it goes; this part is gone by then.
    disconnect(&state(), &PageState::changed, this, &QuickSetupPage::updateLeaveControls);
    disconnect(&actions(), &PageActions::busyChanged, this, &QuickSetupPage::showBusy);
}

QWidget* QuickSetupPage::buildContent()
{
    m_scroll = new PageScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* scrolled = new QWidget;
    auto* scrolledLayout = new QVBoxLayout(scrolled);
    scrolledLayout->setContentsMargins(AppSpacing::pagePadding(this));
    auto* column = new QWidget;
    m_columnLayout = new QVBoxLayout(column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addStretch(1);
    scrolledLayout->addWidget(new AppContentFrame(column, columnMaxWidth));
    m_scroll->setWidget(scrolled);
    return m_scroll;
}

OwnedTask<> QuickSetupPage::open(QWidget* from, SessionState& session, bool resume, std::function<void()> onSessionChanged)
{
    Navigator* navigator = from ? Navigator::of(from) : AppContext::of(nullptr).navigator();
    if (!navigator)
        co_return;
    auto* page = new QuickSetupPage(session, resume, std::move(onSessionChanged));
    const QVariant result = co_await navigator->push(page);
    Q_UNUSED(result);
}

bool QuickSetupPage::isBusy() const
{
    return actions().isBusy();
}

QString QuickSetupPage::errorText() const
{
    return state().hasError() ? state().errorMessage() : QString();
}

bool QuickSetupPage::canLeave() const
{
    return m_status && !m_status->needsProfile && m_status->hasStore;
}

// ---- Loading and moving between steps ------------------------------------------

OwnedTask<> QuickSetupPage::load(LoadMode mode)
{
    // The first load, and a retry after a failed one, open on the step the
    // status computes; a reload after an action leaves the step to it.
    const bool pickStep = !state().hasContent();
    co_await state().load(
        mode, [this] { return fetchStatus(m_session); }, readStatus,
        [this, pickStep](QuickSetupStatus&& status) { applyStatus(std::move(status), pickStep); });
}

void QuickSetupPage::applyStatus(QuickSetupStatus&& status, bool pickStep)
{
    const QString name = json::text(m_session.user(), "name").trimmed();
    if (m_nameField->text().isEmpty() && !name.isEmpty())
        m_nameField->setText(name);
    m_selectedChannel = status.prefs.selectedChannel;
    if (pickStep)
        m_step = status.resumeStep(!m_resume);
    // A product arrived after all (a seed whose answer was lost): what that
    // save left under the step no longer holds.
    if (m_step == QuickSetupStep::product && status.hasProduct && !(m_status && m_status->hasProduct))
        m_stepError.clear();
    m_status = std::move(status);
    m_viewStale = true;
}

void QuickSetupPage::go(QuickSetupStep step)
{
    if (step == QuickSetupStep::connect && m_status && m_status->isInstagramDm()) {
        m_selectedChannel = QuickSetupChannel::instagram;
        m_step = QuickSetupStep::connect;
    } else if (step == QuickSetupStep::connect && !m_selectedChannel) {
        const std::optional<QuickSetupChannel> saved = m_status ? m_status->prefs.selectedChannel : std::nullopt;
        if (saved) {
            m_selectedChannel = saved;
            m_step = QuickSetupStep::connect;
        } else {
            m_step = QuickSetupStep::chooseChannel;
        }
    } else {
        m_step = step;
    }
    m_stepError.clear();
    m_viewStale = true;
    if (state().hasContent())
        render();
}

void QuickSetupPage::start(Step action, const char* what)
{
    // Every action is refused while a save or a load runs: one at a time.
    if (isIdle())
        startTask((this->*action)(), what);
}

void QuickSetupPage::startTask(OwnedTask<> action, const char* what)
{
    launch(this, std::move(action), {.context = QStringLiteral("quick setup: ") + QString::fromLatin1(what)});
}

// ---- Leaving ---------------------------------------------------------------------

OwnedTask<> QuickSetupPage::markSeen()
{
    if (canLeave())
        co_await QuickSetupService::markWizardSeen(m_session);
}

OwnedTask<> QuickSetupPage::markSeenIfPossible()
{
    try {
        co_await markSeen();
    } catch (const std::exception& e) {
        qCWarning(lcQuickSetup) << "the wizard could not be marked seen:" << e.what();
    }
}

OwnedTask<> QuickSetupPage::leaveForLater()
{
    // Leaving does not depend on the note that the wizard was seen.
    co_await markSeenIfPossible();
    close(true);
}

OwnedTask<> QuickSetupPage::dismissAll()
{
    if (!canLeave() || isBusy())
        co_return;
    co_await QuickSetupService::markDismissed(m_session);
    close(true);
}

bool QuickSetupPage::goBack()
{
    // Without a loaded status (loading, or its error) the page goes as any page does.
    if (!state().hasContent())
        return AppPage::goBack();
    if (!canLeave() || isBusy())
        return false;
    startTask(back(), "back");
    return true;
}

OwnedTask<> QuickSetupPage::back()
{
    // As with "later": the page closes all the same.
    co_await markSeenIfPossible();
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this);
}

void QuickSetupPage::close(bool result)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, result ? QVariant(true) : QVariant());
}

// ---- Drawing -----------------------------------------------------------------------

void QuickSetupPage::render()
{
    updateLeaveControls();
    if (m_viewStale)
        rebuildStepView();
}

void QuickSetupPage::updateLeaveControls()
{
    // While the status loads or failed, back is there as on any pushed page.
    const bool loaded = state().hasContent();
    const bool leave = canLeave();
    if (QToolButton* backButton = appBar()->backButton()) {
        const Navigator* navigator = Navigator::of(this);
        const bool pushed = navigator && navigator->indexOf(const_cast<QuickSetupPage*>(this)) > 0;
        backButton->setVisible(pushed && (!loaded || leave));
    }
    m_later->setVisible(loaded && leave && m_step != QuickSetupStep::welcome && m_step != QuickSetupStep::finish);
}

void QuickSetupPage::showBusy(bool busy)
{
    quick_setup::setStepBusy(m_stepView, busy);
}

void QuickSetupPage::rebuildStepView()
{
    m_viewStale = false;
    QWidget* focused = QApplication::focusWidget();
    const QList<QLineEdit*> fields{m_nameField, m_storeNameField, m_inviteCodeField};
    const bool fieldFocused = fields.contains(focused);
    for (QLineEdit* field : fields) {
        field->hide();
        field->setParent(this);
    }
    if (m_stepView) {
        // Possibly inside a click on one of its own buttons.
        m_columnLayout->removeWidget(m_stepView);
        m_stepView->hide();
        m_stepView->deleteLater();
    }
    m_stepView = buildStepView();
    m_columnLayout->insertWidget(0, m_stepView);
    // Shown now rather than on the layout's next pass, so it can take focus at once.
    m_stepView->show();
    // What changes the record is off while a save runs.
    for (QAbstractButton* button : m_stepView->findChildren<QAbstractButton*>())
        actions().guard(button);
    for (QWidget* card : m_stepView->findChildren<QWidget*>(QStringLiteral("choiceCard")))
        actions().guard(card);
    showBusy(isBusy());

    const bool stepChanged = m_shownStep != m_step;
    m_shownStep = m_step;
    if (stepChanged) {
        m_scroll->verticalScrollBar()->setValue(0);
        if (isVisible() && m_step == QuickSetupStep::profile)
            m_nameField->setFocus();
        else if (isVisible() && m_step == QuickSetupStep::store)
            m_storeNameField->setFocus();
    } else if (fieldFocused && focused->isEnabled() && focused->isVisibleTo(this)) {
        focused->setFocus();
    }
}

// ---- Events --------------------------------------------------------------------------

void QuickSetupPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The frame shows back on every pushed page; this page decides when.
    updateLeaveControls();
}

void QuickSetupPage::keyPressEvent(QKeyEvent* event)
{
    // Escape and Alt+Left reach goBack() as shortcuts; the device's back key comes here.
    if (event->key() == Qt::Key_Back) {
        goBack();
        event->accept();
        return;
    }
    AppPage::keyPressEvent(event);
}

void QuickSetupPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (QWidget* scrolled = m_scroll->widget())
        scrolled->layout()->setContentsMargins(AppSpacing::pagePadding(this));
}

} // namespace orvanta::onboarding
