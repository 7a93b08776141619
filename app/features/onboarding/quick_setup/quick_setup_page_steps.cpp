// The wizard's steps: what each one saves or opens, and the view it shows.

#include "features/onboarding/quick_setup/quick_setup_page.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/catalog/demo_products.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/session/workspace_mode.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "features/onboarding/quick_setup/quick_setup_links.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/onboarding/quick_setup/quick_setup_views.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace orvanta::onboarding {

namespace {

// A pushed page may close with no result or with a value of another type. QVariant::toBool() would
// turn the integer 1 into true, so the type is tested first: only a real bool true counts, and an
// empty QVariant gives false.
bool isTrue(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// The result may be an empty factory, when no page is set for the channel. Callers test it before
// calling it, and buildChannelSteps() uses the same test to decide which channels to offer.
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
    // The switch has no default, so a fifth channel needs its own case; until then it would end
    // here with no page.
    return {};
}

// Gives the profile update the shape save() asks for, a task that yields Json; the empty object
// carries no data. The name is taken by value, so it lives in this coroutine's frame and not in
// the lambda that makes the call. The session is only referenced and must outlive the task.
QCoro::Task<Json> updateProfile(SessionState& session, QString name)
{
    co_await session.updateProfile(std::move(name));
    co_return Json::object();
}

// The count in this text is fixed, not read from the answer, so it has to be changed by hand if
// the set of sample products changes.
QString seededText()
{
    return QStringLiteral("۳ محصول نمونه با موفقیت افزوده شدند.");
}

} // namespace

// ---- Saves -------------------------------------------------------------------

OwnedTask<std::optional<Json>> QuickSetupPage::save(std::function<QCoro::Task<Json>()> request, std::function<void()> onSuccess,
                                                    QString successText, PageActions::Action creates)
{
    // The step stays with its input; a refusal shows under it and as a snack bar.
    m_stepError.clear();
    // The old message goes before the request starts; otherwise a refusal from the last try would
    // stay on screen while the new one runs.
    quick_setup::setStepError(m_stepView, m_stepError);
    // The caller's lookup, writeKey, sent and onEarlier are kept. The request, success text and
    // both outcome callbacks are overwritten below, so setting those in creates has no effect.
    PageActions::Action action = std::move(creates);
    action.request = std::move(request);
    action.successText = std::move(successText);
    // The answer is dropped here; a caller that needs it, as createStore() does for its warning,
    // takes it from the returned value. An empty onSuccess is allowed, and seedSampleProducts()
    // passes one.
    action.onSuccess = [onSuccess = std::move(onSuccess)](const Json&) {
        if (onSuccess)
            onSuccess();
    };
    // The message is kept in m_stepError as well as put on the current view, because
    // buildStepContent() hands m_stepError to each profile, store or product view it builds. The
    // callback uses this, so the page must still exist when the request fails.
    action.onFailure = [this](const ApiException& failure) {
        m_stepError = failure.message();
        quick_setup::setStepError(m_stepView, m_stepError);
    };
    co_return co_await actions().run(std::move(action));
}

// The callback is optional, and calling an empty std::function would throw.
void QuickSetupPage::notifySessionChanged()
{
    if (m_onSessionChanged)
        m_onSessionChanged();
}

// ---- Welcome, profile, workspace and store -----------------------------------------

void QuickSetupPage::startFromWelcome()
{
    // Without a loaded status there is nothing to choose a step by, so the wizard stays on the
    // welcome step.
    if (!m_status)
        return;
    // The first match wins, so the order matters: a missing profile comes before everything, even
    // for a user who has a store. With the profile done, no store and a saved workspace mode, the
    // tests fall through to the store step.
    if (m_status->needsProfile)
        go(QuickSetupStep::profile);
    else if (m_status->hasStore)
        go(QuickSetupStep::product);
    else if (!m_status->prefs.workspaceMode)
        go(QuickSetupStep::chooseWorkspace);
    else
        go(QuickSetupStep::store);
}

OwnedTask<> QuickSetupPage::saveProfile()
{
    const QString name = m_nameField->text().trimmed();
    // The length is taken after trimming, so a single letter between spaces counts as 1 and is
    // refused without sending a request.
    if (name.size() < 2) {
        showSnack(QStringLiteral("نام را کامل وارد کنید"));
        co_return;
    }
    SessionState& session = m_session;
    // The request lambda holds its own copy of the name and a reference to the session. The
    // session notice runs from the success callback, not after the await.
    const std::optional<Json> saved =
        co_await save([&session, name] { return updateProfile(session, name); }, [this] { notifySessionChanged(); });
    // An empty result leaves the user on the profile step with the typed name still in the field.
    if (saved)
        go(QuickSetupStep::chooseWorkspace);
}

OwnedTask<> QuickSetupPage::selectWorkspace(WorkspaceMode mode)
{
    // Only the local choice: the store does not exist yet.
    co_await QuickSetupService::setWorkspaceMode(m_session, mode);
    // connectChannel() looks at m_selectedChannel first, so without this an earlier pick such as
    // Telegram would hide the Instagram channel that setWorkspaceMode() has just saved.
    if (mode == WorkspaceMode::instagramDm)
        m_selectedChannel = QuickSetupChannel::instagram;
    // createStore() takes the mode from m_status, so the status is loaded again after the write
    // and before the store step opens.
    co_await load(LoadMode::quiet);
    go(QuickSetupStep::store);
}

OwnedTask<> QuickSetupPage::createStore()
{
    const QString name = m_storeNameField->text().trimmed();
    if (name.isEmpty()) {
        showSnack(QStringLiteral("نام فروشگاه را وارد کنید"));
        co_return;
    }
    // The full workspace is the fallback, both when no status is loaded and when no mode was
    // saved.
    const WorkspaceMode mode = m_status && m_status->prefs.workspaceMode ? *m_status->prefs.workspaceMode : WorkspaceMode::full;
    const QString code = AppFormatters::toEnDigits(m_inviteCodeField->text().trimmed());
    // A blank invite code becomes no code at all, so createStore() of the session can tell it from
    // a typed one.
    const std::optional<QString> referralCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    SessionState& session = m_session;
    // The list of known store ids is captured while these arguments are built, before the request
    // goes out. A store made by this request is therefore not in it, which lets the lookup tell a
    // new store from one the user already had with the same name. The sent object must hold the
    // same name, mode and code as the request; a missing code is written there as empty text.
    const std::optional<Json> answer = co_await save(
        [&session, name, mode, referralCode] { return session.createStore(name, mode, referralCode); },
        [this] { notifySessionChanged(); }, {},
        {.lookup = [session = &session, name, mode, known = session.storeIds()] { return session->findCreatedStore(name, mode, known); },
         .writeKey = QStringLiteral("store"),
         .sent = Json{{"name", name.toStdString()}, {"workspace_mode", workspaceModeToApi(mode).toStdString()},
                      {"referral_code", referralCode.value_or(QString()).toStdString()}},
         // The store sent before the name changed is the current one now.
         .onEarlier = [this](const Json&, const Json&) { notifySessionChanged(); }});
    // On failure the step stays open, and save() has already shown the reason.
    if (!answer)
        co_return;
    // A store can be created and still come with a warning. It is shown, but the wizard moves on
    // all the same; an answer that is not an object counts as having no warning.
    const QString warning = answer->is_object() ? json::text(*answer, "warning").trimmed() : QString();
    if (!warning.isEmpty())
        showSnack(warning);
    go(QuickSetupStep::product);
}

// ---- Product -----------------------------------------------------------------------

QuickSetupStep QuickSetupPage::afterProduct() const
{
    // With no status the workspace is unknown, so the user gets the general path and picks a
    // channel.
    if (!m_status)
        return QuickSetupStep::chooseChannel;
    // An Instagram-DM workspace has its channel settled already, so the choice is passed over;
    // connectChannel() supplies Instagram when nothing was picked.
    return m_status->isInstagramDm() ? QuickSetupStep::connect : QuickSetupStep::chooseChannel;
}

// The skip is a local write, so it does not go through save(). The status is not reloaded, which
// is fine here because afterProduct() looks only at the workspace mode.
OwnedTask<> QuickSetupPage::skipProduct()
{
    co_await QuickSetupService::markProductSkipped(m_session);
    go(afterProduct());
}

// start() is given a member function without arguments, so each of the two product pages has its
// own entry point over openProductPage().
OwnedTask<> QuickSetupPage::openProductForm()
{
    return openProductPage(false);
}

OwnedTask<> QuickSetupPage::openQuickImport()
{
    return openProductPage(true);
}

OwnedTask<> QuickSetupPage::openProductPage(bool quickImport)
{
    const QuickSetupLinks pages = QuickSetupLinks::current();
    const QuickSetupLinks::PageFactory factory = quickImport ? pages.productImport : pages.productForm;
    Navigator* navigator = Navigator::of(this);
    // With no page or no navigator the wizard simply stays on the product step.
    if (!factory || !navigator)
        co_return;
    const QVariant result = co_await navigator->push(factory(m_session));
    // The reload has to come before the test below, which reads hasProduct from the fresh status.
    // A page that closes with an empty result still moves the wizard on if a product is found.
    co_await load(LoadMode::quiet);
    // The editor stays open after its first save, so a product that now
    // exists moves the wizard on as well as a true result does.
    if (isTrue(result) || (m_status && m_status->hasProduct))
        go(afterProduct());
}

OwnedTask<> QuickSetupPage::seedSampleProducts()
{
    ApiClient& api = m_session.api();
    // There is no session change to report, so the success callback is empty. The lookup gets a
    // pointer to the client, which belongs to the session and has to outlive the request.
    const std::optional<Json> seeded =
        co_await save([&api] { return api.post(demoProductsPath(), Json::object()); }, {}, seededText(),
                      {.lookup = [api = &api] { return findDemoProducts(*api); }, .writeKey = QStringLiteral("seed"), .sent = Json::object()});
    if (seeded)
        go(afterProduct());
}

// ---- Channel, connect and finish -------------------------------------------------------

OwnedTask<> QuickSetupPage::selectChannel(QuickSetupChannel channel)
{
    co_await QuickSetupService::setSelectedChannel(m_session, channel);
    // The status is not reloaded, so this member is what makes the connect step show the new
    // choice.
    m_selectedChannel = channel;
    go(QuickSetupStep::connect);
}

OwnedTask<> QuickSetupPage::skipChannel()
{
    // Both calls change the same saved entry, so the second waits for the first to finish.
    co_await QuickSetupService::markChannelSkipped(m_session);
    co_await markSeen();
    go(QuickSetupStep::finish);
}

// The pick made on this page wins, then the workspace's fixed channel, then the saved one. With
// Telegram saved in an Instagram-DM workspace and no pick, the answer is Instagram; once a pick is
// made, that pick is the answer.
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
    // WordPress has no active flag in this check; having an API key counts as connected.
    case QuickSetupChannel::wordpress:
        return m_status->hasApiKey;
    }
    return false;
}

OwnedTask<> QuickSetupPage::openConnect()
{
    // The channel the connect step shows.
    const std::optional<QuickSetupChannel> channel = connectChannel();
    // Instagram was derived from the workspace here, not picked. Storing it before the page opens
    // keeps connectChannel() on the same answer even if the reload below changes the status.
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
    const QVariant result = co_await navigator->push(factory(m_session));
    // The page's own result is ignored; whether the channel is connected is read from the reloaded
    // status.
    Q_UNUSED(result);
    co_await load(LoadMode::quiet);
    // The finish step reads the backend; the note can wait for the next leave.
    co_await markSeenIfPossible();
    go(QuickSetupStep::finish);
}

// Nothing is reloaded on this path, so the finish step shows the status as it was last loaded.
OwnedTask<> QuickSetupPage::continueFromConnect()
{
    co_await markSeenIfPossible();
    go(QuickSetupStep::finish);
}

OwnedTask<> QuickSetupPage::continueFromFinish()
{
    if (!m_status)
        co_return;
    // The status as last loaded, on purpose: no reload before moving on.
    const QuickSetupStep next = m_status->resumeStep(false);
    // Going to finish from finish would only show the same step again, so in that case the wizard
    // leaves.
    if (next == QuickSetupStep::finish) {
        co_await leaveForLater();
        co_return;
    }
    go(next);
}

// ---- The step view ---------------------------------------------------------------------

QWidget* QuickSetupPage::buildStepView()
{
    // Until a status is loaded the header shows just the two end steps.
    const QList<QuickSetupStep> steps =
        m_status ? m_status->wizardSteps() : QList<QuickSetupStep>{QuickSetupStep::welcome, QuickSetupStep::finish};
    // The view is created without a parent, so the caller must place it in a parent or delete it.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("stepView"));
    // The property holds the enum's number, for example 4 for the product step, so reordering
    // QuickSetupStep changes it.
    view->setProperty("step", int(m_step));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(quick_setup::stepHeader(m_step, steps));
    layout->addSpacing(24);
    layout->addWidget(buildStepContent());
    return view;
}

QWidget* QuickSetupPage::buildStepContent()
{
    using namespace quick_setup;
    switch (m_step) {
    case QuickSetupStep::welcome:
        return welcomeStep({.canLeave = canLeave(),
                            .onStart = [this] {
                                // startFromWelcome() is a plain function and does not go through
                                // start(), so the idle test is made here. Without it a click
                                // during a running task could change the step under that task.
                                if (isIdle())
                                    startFromWelcome();
                            },
                            .onDismiss = [this] { start(&QuickSetupPage::dismissAll, "dismiss"); }});
    case QuickSetupStep::profile:
        // The field is the page's own, because saveProfile() reads m_nameField; a separate field
        // made by the view would never be saved.
        return profileStep({.name = m_nameField,
                            .error = m_stepError,
                            .onSave = [this] { start(&QuickSetupPage::saveProfile, "save the name"); }});
    case QuickSetupStep::chooseWorkspace:
        return chooseWorkspaceStep({.selected = m_status ? m_status->prefs.workspaceMode : std::nullopt,
                                    .onSelect = [this](WorkspaceMode mode) {
                                        // The test comes before selectWorkspace() is called, so a
                                        // second click during a running task creates no task.
                                        if (isIdle())
                                            startTask(selectWorkspace(mode), "choose the workspace");
                                    }});
    case QuickSetupStep::store:
        return storeStep({.storeName = m_storeNameField,
                          .inviteCode = m_inviteCodeField,
                          .error = m_stepError,
                          .onCreate = [this] { start(&QuickSetupPage::createStore, "create the store"); }});
    case QuickSetupStep::product:
        return buildProductStep();
    case QuickSetupStep::chooseChannel:
    case QuickSetupStep::connect:
        return buildChannelSteps();
    case QuickSetupStep::finish:
        // A missing status is shown as a default one, and continueFromFinish() then does nothing.
        return finishStep({.status = m_status.value_or(QuickSetupStatus{}),
                           .onLeave = [this] { start(&QuickSetupPage::leaveForLater, "leave"); },
                           .onContinue = [this] { start(&QuickSetupPage::continueFromFinish, "continue the setup"); }});
    }
    return new QWidget;
}

QWidget* QuickSetupPage::buildProductStep()
{
    // An empty Action tells the view that the page does not exist, so these links are read again
    // each time the step is built.
    const QuickSetupLinks pages = QuickSetupLinks::current();
    using quick_setup::Action;
    return quick_setup::productStep(
        {.hasProduct = m_status && m_status->hasProduct,
         .instagramDm = m_status && m_status->isInstagramDm(),
         .error = m_stepError,
         .onSeed = [this] { start(&QuickSetupPage::seedSampleProducts, "add sample products"); },
         .onQuickImport = pages.productImport ? Action([this] { start(&QuickSetupPage::openQuickImport, "quick import"); })
                                              : Action(),
         .onProductForm = pages.productForm ? Action([this] { start(&QuickSetupPage::openProductForm, "product form"); })
                                            : Action(),
         .onSkip = [this] { start(&QuickSetupPage::skipProduct, "skip the product"); },
         .onContinue = [this] {
             if (isIdle())
                 go(afterProduct());
         }});
}

QWidget* QuickSetupPage::buildChannelSteps()
{
    using quick_setup::Action;
    const Action skip = [this] { start(&QuickSetupPage::skipChannel, "skip the channel"); };
    if (m_step == QuickSetupStep::chooseChannel) {
        // Only channels whose connect page exists: a choice must lead somewhere.
        QList<QuickSetupChannel> channels;
        for (const QuickSetupChannel channel : QuickSetupChannel::available()) {
            if (connectPageFor(channel))
                channels.append(channel);
        }
        return quick_setup::chooseChannelStep({.channels = channels,
                                               .selected = m_selectedChannel,
                                               .onSelect = [this](QuickSetupChannel channel) {
                                                   if (isIdle())
                                                       startTask(selectChannel(channel), "choose the channel");
                                               },
                                               .onSkip = skip});
    }
    const std::optional<QuickSetupChannel> channel = connectChannel();
    // The channel is tested first, since an empty optional must not be dereferenced.
    const bool canOpen = channel && connectPageFor(*channel);
    // The channel can be changed except in an Instagram-DM workspace, where it is fixed; with no
    // status loaded, changing is allowed.
    return quick_setup::connectStep(
        {.channel = channel,
         .connected = isConnected(),
         .mayChange = !(m_status && m_status->isInstagramDm()),
         .onOpenConnect = canOpen ? Action([this] { start(&QuickSetupPage::openConnect, "open the connect page"); }) : Action(),
         .onSkip = skip,
         .onContinue = [this] { start(&QuickSetupPage::continueFromConnect, "continue from connect"); },
         .onChange = [this] {
             if (isIdle())
                 go(QuickSetupStep::chooseChannel);
         }});
}

} // namespace orvanta::onboarding
