#include "features/onboarding/quick_setup/quick_setup_page.h"

#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "features/onboarding/quick_setup/quick_setup_links.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/onboarding/quick_setup/quick_setup_views.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The wizard is a form: its column stays readable on wide windows.
constexpr int columnMaxWidth = 720;

QString loadFailedText()
{
    return QStringLiteral("بارگذاری وضعیت راه\u200Cاندازی ممکن نشد.");
}

// For failures that are not the backend's: nothing was saved, the input stays.
QString saveFailedText()
{
    return QStringLiteral("ذخیره انجام نشد. دوباره تلاش کنید.");
}

bool isTrue(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QLineEdit* makeField(const QString& objectName, const QString& iconName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->addAction(AppAssets::icon(iconName), QLineEdit::LeadingPosition);
    field->hide();
    return field;
}

QuickSetupLinks::PageFactory connectPageFor(QuickSetupChannel channel)
{
    const QuickSetupLinks pages = QuickSetupLinks::current();
    switch (channel) {
    case QuickSetupChannel::telegram:
        return pages.telegramConnect;
    case QuickSetupChannel::bale:
        return pages.baleConnect;
    case QuickSetupChannel::instagram:
        return pages.instagramConnect;
    case QuickSetupChannel::wordpress:
        return pages.wordpressChannels;
    }
    return {};
}

} // namespace

QuickSetupPage::QuickSetupPage(SessionState& session, bool resume, std::function<void()> onSessionChanged,
                               QWidget* parent)
    : QWidget(parent)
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
    connect(m_nameField, &QLineEdit::returnPressed, this, [this] { saveProfile(); });
    connect(m_storeNameField, &QLineEdit::returnPressed, this, [this] { m_inviteCodeField->setFocus(); });
    connect(m_inviteCodeField, &QLineEdit::returnPressed, this, [this] { createStore(); });

    m_appBar = new AppBar(QStringLiteral("راه\u200Cاندازی سریع"));
    m_appBar->showBackButton([this] { requestBack(); });
    m_later = new QPushButton(QStringLiteral("بعداً"));
    m_later->setObjectName(QStringLiteral("laterButton"));
    m_later->setProperty("variant", QStringLiteral("text"));
    connect(m_later, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            leaveForLater();
    });
    m_appBar->addActionWidget(m_later);

    m_stack = new QStackedWidget;
    m_loadingView = new AppLoading;
    m_errorView = new AppErrorState(loadFailedText(), [this] { reload(true); }, this);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* scrolled = new QWidget;
    auto* scrolledLayout = new QVBoxLayout(scrolled);
    scrolledLayout->setContentsMargins(AppSpacing::pagePadding(this));
    m_column = new QWidget;
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addStretch(1);
    scrolledLayout->addWidget(new AppContentFrame(m_column, columnMaxWidth));
    m_scroll->setWidget(scrolled);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppScaffold(m_stack, m_appBar));

    refresh();
    reload(true);
}

QuickSetupPage::~QuickSetupPage() = default;

QCoro::Task<> QuickSetupPage::open(QWidget* from, SessionState& session, bool resume, std::function<void()> onSessionChanged)
{
    Navigator* navigator = from ? Navigator::of(from) : AppContext::of(nullptr).navigator();
    if (!navigator)
        co_return;
    auto* page = new QuickSetupPage(session, resume, std::move(onSessionChanged));
    const QVariant result = co_await navigator->push(page);
    Q_UNUSED(result);
}

bool QuickSetupPage::canLeave() const
{
    return m_status && !m_status->needsProfile && m_status->hasStore;
}

// --- loading and moving between steps

QCoro::Task<> QuickSetupPage::reload(bool initial)
{
    const QPointer<QuickSetupPage> self(this);
    m_loading = true;
    m_error.clear();
    refresh();
    bool failed = false;
    try {
        QuickSetupStatus status = co_await QuickSetupStatus::load(m_session);
        if (!self)
            co_return;
        const QString name = json::text(m_session.user(), "name").trimmed();
        if (m_nameField->text().isEmpty() && !name.isEmpty())
            m_nameField->setText(name);
        m_selectedChannel = status.prefs.selectedChannel;
        if (initial)
            m_step = status.resumeStep(!m_resume);
        m_status = std::move(status);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failed)
        m_error = loadFailedText();
    refresh();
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
    refresh();
}

QCoro::Task<> QuickSetupPage::markSeen()
{
    if (canLeave())
        co_await QuickSetupService::markWizardSeen(m_session);
}

QCoro::Task<> QuickSetupPage::leaveForLater()
{
    const QPointer<QuickSetupPage> self(this);
    try {
        co_await markSeen();
    } catch (...) {
        // Leaving does not depend on the note that the wizard was seen.
    }
    if (self)
        close(true);
}

QCoro::Task<> QuickSetupPage::dismissAll()
{
    if (!canLeave() || m_busy)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    bool saved = true;
    try {
        co_await QuickSetupService::markDismissed(m_session);
    } catch (...) {
        saved = false;
    }
    if (!self)
        co_return;
    if (!saved) {
        showSnack(saveFailedText());
        co_return;
    }
    close(true);
}

bool QuickSetupPage::requestBack()
{
    if (!canLeave() || m_busy)
        return false;
    back();
    return true;
}

QCoro::Task<> QuickSetupPage::back()
{
    const QPointer<QuickSetupPage> self(this);
    try {
        co_await markSeen();
    } catch (...) {
        // As with "later": the page still closes.
    }
    if (!self)
        co_return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this);
}

void QuickSetupPage::startFromWelcome()
{
    if (!m_status)
        return;
    if (m_status->needsProfile)
        go(QuickSetupStep::profile);
    else if (m_status->hasStore)
        go(QuickSetupStep::product);
    else if (!m_status->prefs.workspaceMode)
        go(QuickSetupStep::chooseWorkspace);
    else
        go(QuickSetupStep::store);
}

void QuickSetupPage::notifySessionChanged()
{
    if (m_onSessionChanged)
        m_onSessionChanged();
}

void QuickSetupPage::close(bool result)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, result ? QVariant(true) : QVariant());
}

void QuickSetupPage::showSnack(const QString& text)
{
    if (SnackBarHost* host = AppContext::of(this).snackBars())
        host->show(text);
}

// --- welcome, profile, workspace and store

void QuickSetupPage::beginSave()
{
    m_busy = true;
    m_stepError.clear();
    refresh();
}

// The step stays with its input; a failure shows under it and as a snack bar.
void QuickSetupPage::endSave(const QString& failure)
{
    m_busy = false;
    m_stepError = failure;
    if (!failure.isEmpty())
        showSnack(failure);
    refresh();
}

QCoro::Task<> QuickSetupPage::saveProfile()
{
    if (m_busy || m_loading)
        co_return;
    const QString name = m_nameField->text().trimmed();
    if (name.size() < 2) {
        showSnack(QStringLiteral("نام را کامل وارد کنید"));
        co_return;
    }
    const QPointer<QuickSetupPage> self(this);
    beginSave();
    QString failure;
    try {
        co_await m_session.updateProfile(name);
        if (!self)
            co_return;
        notifySessionChanged();
        co_await reload();
        if (!self)
            co_return;
        if (!m_status)
            go(QuickSetupStep::profile);
        else if (m_status->hasStore)
            go(QuickSetupStep::product);
        else if (!m_status->prefs.workspaceMode)
            go(QuickSetupStep::chooseWorkspace);
        else
            go(QuickSetupStep::store);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = saveFailedText();
    }
    if (self)
        endSave(failure);
}

QCoro::Task<> QuickSetupPage::selectWorkspace(WorkspaceMode mode)
{
    if (m_busy || m_loading)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    bool saved = true;
    try {
        co_await QuickSetupService::setWorkspaceMode(m_session, mode);
    } catch (...) {
        saved = false;
    }
    if (!self)
        co_return;
    if (!saved) {
        showSnack(saveFailedText());
        co_return;
    }
    if (mode == WorkspaceMode::instagramDm)
        m_selectedChannel = QuickSetupChannel::instagram;
    co_await reload();
    if (self)
        go(QuickSetupStep::store);
}

QCoro::Task<> QuickSetupPage::createStore()
{
    if (m_busy || m_loading)
        co_return;
    const QString name = m_storeNameField->text().trimmed();
    if (name.isEmpty()) {
        showSnack(QStringLiteral("نام فروشگاه را وارد کنید"));
        co_return;
    }
    const WorkspaceMode mode = m_status && m_status->prefs.workspaceMode ? *m_status->prefs.workspaceMode : WorkspaceMode::full;
    const QString code = AppFormatters::toEnDigits(m_inviteCodeField->text().trimmed());
    const std::optional<QString> referralCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);

    const QPointer<QuickSetupPage> self(this);
    beginSave();
    QString failure;
    try {
        const Json answer = co_await m_session.createStore(name, mode, referralCode);
        if (!self)
            co_return;
        const QString warning = answer.is_object() ? json::text(answer, "warning").trimmed() : QString();
        notifySessionChanged();
        co_await reload();
        if (!self)
            co_return;
        if (!warning.isEmpty())
            showSnack(warning);
        go(QuickSetupStep::product);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = saveFailedText();
    }
    if (self)
        endSave(failure);
}

// --- product, channel, connect and finish

QuickSetupStep QuickSetupPage::afterProduct() const
{
    if (!m_status)
        return QuickSetupStep::chooseChannel;
    return m_status->isInstagramDm() ? QuickSetupStep::connect : QuickSetupStep::chooseChannel;
}

void QuickSetupPage::continueAfterProduct()
{
    go(afterProduct());
}

QCoro::Task<> QuickSetupPage::skipProduct()
{
    if (m_busy || m_loading)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    bool saved = true;
    try {
        co_await QuickSetupService::markProductSkipped(m_session);
    } catch (...) {
        saved = false;
    }
    if (!self)
        co_return;
    if (!saved) {
        showSnack(saveFailedText());
        co_return;
    }
    go(afterProduct());
}

QCoro::Task<> QuickSetupPage::openProductForm()
{
    return openProductPage(false);
}

QCoro::Task<> QuickSetupPage::openQuickImport()
{
    return openProductPage(true);
}

QCoro::Task<> QuickSetupPage::openProductPage(bool quickImport)
{
    if (m_busy || m_loading)
        co_return;
    const QuickSetupLinks pages = QuickSetupLinks::current();
    const QuickSetupLinks::PageFactory factory = quickImport ? pages.productImport : pages.productForm;
    Navigator* navigator = Navigator::of(this);
    if (!factory || !navigator)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    QWidget* page = factory(m_session);
    const QVariant result = co_await navigator->push(page);
    if (!self)
        co_return;
    co_await reload();
    if (!self)
        co_return;
    // The editor stays open after its first save, so a product that now
    // exists moves the wizard on as well as a true result does.
    if (isTrue(result) || (m_status && m_status->hasProduct))
        go(afterProduct());
}

QCoro::Task<> QuickSetupPage::seedSampleProducts()
{
    if (m_busy || m_loading)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    beginSave();
    QString failure;
    try {
        const QString path = QStringLiteral("/products/seed-demo");
        Json body = Json::object();
        co_await m_session.api().post(path, std::move(body));
        if (!self)
            co_return;
        showSnack(QStringLiteral("۳ محصول نمونه با موفقیت افزوده شدند."));
        co_await reload();
        if (!self)
            co_return;
        go(afterProduct());
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = QStringLiteral("خطا در بارگذاری محصولات نمونه");
    }
    if (self)
        endSave(failure);
}

QCoro::Task<> QuickSetupPage::selectChannel(QuickSetupChannel channel)
{
    if (m_busy || m_loading)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    bool saved = true;
    try {
        co_await QuickSetupService::setSelectedChannel(m_session, channel);
    } catch (...) {
        saved = false;
    }
    if (!self)
        co_return;
    if (!saved) {
        showSnack(saveFailedText());
        co_return;
    }
    m_selectedChannel = channel;
    go(QuickSetupStep::connect);
}

QCoro::Task<> QuickSetupPage::skipChannel()
{
    if (m_busy || m_loading)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    bool saved = true;
    try {
        co_await QuickSetupService::markChannelSkipped(m_session);
        if (self)
            co_await markSeen();
    } catch (...) {
        saved = false;
    }
    if (!self)
        co_return;
    if (!saved) {
        showSnack(saveFailedText());
        co_return;
    }
    go(QuickSetupStep::finish);
}

std::optional<QuickSetupChannel> QuickSetupPage::connectChannel() const
{
    if (m_selectedChannel)
        return m_selectedChannel;
    if (m_status && m_status->isInstagramDm())
        return QuickSetupChannel::instagram;
    return m_status ? m_status->prefs.selectedChannel : std::nullopt;
}

bool QuickSetupPage::isConnected() const
{
    const std::optional<QuickSetupChannel> channel = connectChannel();
    if (!channel || !m_status)
        return false;
    switch (*channel) {
    case QuickSetupChannel::telegram:
        return m_status->telegramActive;
    case QuickSetupChannel::bale:
        return m_status->baleActive;
    case QuickSetupChannel::instagram:
        return m_status->instagramActive;
    case QuickSetupChannel::wordpress:
        return m_status->hasApiKey;
    }
    return false;
}

QCoro::Task<> QuickSetupPage::openConnect()
{
    if (m_busy || m_loading)
        co_return;
    // The channel the connect step shows.
    const std::optional<QuickSetupChannel> channel = connectChannel();
    if (channel && !m_selectedChannel && m_status && m_status->isInstagramDm())
        m_selectedChannel = channel;
    if (!channel) {
        go(QuickSetupStep::chooseChannel);
        co_return;
    }
    const QuickSetupLinks::PageFactory factory = connectPageFor(*channel);
    Navigator* navigator = Navigator::of(this);
    if (!factory || !navigator)
        co_return;
    const QPointer<QuickSetupPage> self(this);
    QWidget* page = factory(m_session);
    const QVariant result = co_await navigator->push(page);
    Q_UNUSED(result);
    if (!self)
        co_return;
    co_await reload();
    if (!self)
        co_return;
    try {
        co_await markSeen();
    } catch (...) {
        // The finish step reads the backend; the note can wait for the next leave.
    }
    if (self)
        go(QuickSetupStep::finish);
}

QCoro::Task<> QuickSetupPage::continueFromConnect()
{
    const QPointer<QuickSetupPage> self(this);
    try {
        co_await markSeen();
    } catch (...) {
        // As above.
    }
    if (self)
        go(QuickSetupStep::finish);
}

QCoro::Task<> QuickSetupPage::continueFromFinish()
{
    if (!m_status)
        co_return;
    // The status as last loaded, on purpose: no reload before moving on.
    const QuickSetupStep next = m_status->resumeStep(false);
    if (next == QuickSetupStep::finish) {
        co_await leaveForLater();
        co_return;
    }
    go(next);
}

// --- building

void QuickSetupPage::refresh()
{
    const bool leave = canLeave();
    if (QToolButton* backButton = m_appBar->backButton()) {
        backButton->setVisible(leave);
        backButton->setEnabled(!m_busy);
    }
    m_later->setVisible(leave && m_step != QuickSetupStep::welcome && m_step != QuickSetupStep::finish);
    m_later->setEnabled(!m_busy);

    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
    } else if (!m_error.isEmpty()) {
        m_errorView->messageLabel()->setText(m_error);
        m_stack->setCurrentWidget(m_errorView);
    } else {
        rebuildStepView();
        m_stack->setCurrentWidget(m_scroll);
    }
}

void QuickSetupPage::rebuildStepView()
{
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

QWidget* QuickSetupPage::buildStepView()
{
    using namespace quick_setup;
    const QList<QuickSetupStep> steps =
        m_status ? m_status->wizardSteps() : QList<QuickSetupStep>{QuickSetupStep::welcome, QuickSetupStep::finish};
    // Every action is refused while a save runs: one submission at a time.
    const auto act = [this](auto action) {
        return [this, action] {
            if (!m_busy && !m_loading)
                action();
        };
    };

    QWidget* content = nullptr;
    switch (m_step) {
    case QuickSetupStep::welcome:
        content = welcomeStep({.canLeave = canLeave(),
                               .onStart = act([this] { startFromWelcome(); }),
                               .onDismiss = act([this] { dismissAll(); })});
        break;
    case QuickSetupStep::profile:
        content = profileStep({.name = m_nameField, .busy = m_busy, .error = m_stepError, .onSave = act([this] { saveProfile(); })});
        break;
    case QuickSetupStep::chooseWorkspace:
        content = chooseWorkspaceStep({.selected = m_status ? m_status->prefs.workspaceMode : std::nullopt,
                                       .onSelect = [this](WorkspaceMode mode) {
                                           if (!m_busy && !m_loading)
                                               selectWorkspace(mode);
                                       }});
        break;
    case QuickSetupStep::store:
        content = storeStep({.storeName = m_storeNameField,
                             .inviteCode = m_inviteCodeField,
                             .busy = m_busy,
                             .error = m_stepError,
                             .onCreate = act([this] { createStore(); })});
        break;
    case QuickSetupStep::product: {
        const QuickSetupLinks pages = QuickSetupLinks::current();
        content = productStep({.hasProduct = m_status && m_status->hasProduct,
                               .instagramDm = m_status && m_status->isInstagramDm(),
                               .busy = m_busy,
                               .error = m_stepError,
                               .onSeed = act([this] { seedSampleProducts(); }),
                               .onQuickImport = pages.productImport ? act([this] { openQuickImport(); }) : Action(),
                               .onProductForm = pages.productForm ? act([this] { openProductForm(); }) : Action(),
                               .onSkip = act([this] { skipProduct(); }),
                               .onContinue = act([this] { continueAfterProduct(); })});
        break;
    }
    case QuickSetupStep::chooseChannel: {
        // Only channels whose connect page exists: a choice must lead somewhere.
        QList<QuickSetupChannel> channels;
        for (const QuickSetupChannel channel : QuickSetupChannel::available()) {
            if (connectPageFor(channel))
                channels.append(channel);
        }
        content = chooseChannelStep({.channels = channels,
                                     .selected = m_selectedChannel,
                                     .onSelect = [this](QuickSetupChannel channel) {
                                         if (!m_busy && !m_loading)
                                             selectChannel(channel);
                                     },
                                     .onSkip = act([this] { skipChannel(); })});
        break;
    }
    case QuickSetupStep::connect: {
        const std::optional<QuickSetupChannel> channel = connectChannel();
        const bool canOpen = channel && connectPageFor(*channel);
        content = connectStep({.channel = channel,
                               .connected = isConnected(),
                               .mayChange = !(m_status && m_status->isInstagramDm()),
                               .onOpenConnect = canOpen ? act([this] { openConnect(); }) : Action(),
                               .onSkip = act([this] { skipChannel(); }),
                               .onContinue = act([this] { continueFromConnect(); }),
                               .onChange = act([this] { go(QuickSetupStep::chooseChannel); })});
        break;
    }
    case QuickSetupStep::finish:
        content = finishStep({.status = m_status.value_or(QuickSetupStatus{}),
                              .onLeave = act([this] { leaveForLater(); }),
                              .onContinue = act([this] { continueFromFinish(); })});
        break;
    }

    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("stepView"));
    view->setProperty("step", int(m_step));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stepHeader(m_step, steps));
    layout->addSpacing(24);
    layout->addWidget(content);
    return view;
}

// --- events

void QuickSetupPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickSetupPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* scrolled = m_scroll->widget())
        scrolled->layout()->setContentsMargins(AppSpacing::pagePadding(this));
}

} // namespace orvanta
