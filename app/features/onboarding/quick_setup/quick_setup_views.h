#pragma once

// The views of the wizard's steps: built afresh from the page's values and
// callbacks, holding no state of their own. A callback left empty hides its
// action (its page is not available). While a step's save runs the page marks
// the view busy (setStepBusy) and shows a refusal in place (setStepError),
// without building it again.

#include "core/session/workspace_mode.h"
#include "features/onboarding/quick_setup/quick_setup_prefs.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"
#include "features/onboarding/quick_setup/quick_setup_widgets.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace orvanta::onboarding::quick_setup {

QString channelLabel(QuickSetupChannel channel);
QString channelDescription(QuickSetupChannel channel);
QString channelPrerequisite(QuickSetupChannel channel);
QString channelIcon(QuickSetupChannel channel);

// "گام n از total" over a progress bar.
QWidget* stepHeader(QuickSetupStep step, const QList<QuickSetupStep>& steps);

struct WelcomeView
{
    bool canLeave = false;
    Action onStart;
    Action onDismiss;
};
QWidget* welcomeStep(const WelcomeView& view);

struct ProfileView
{
    QLineEdit* name = nullptr;
    QString error;
    Action onSave;
};
QWidget* profileStep(const ProfileView& view);

struct ChooseWorkspaceView
{
    std::optional<WorkspaceMode> selected;
    std::function<void(WorkspaceMode)> onSelect;
};
QWidget* chooseWorkspaceStep(const ChooseWorkspaceView& view);

struct StoreView
{
    QLineEdit* storeName = nullptr;
    QLineEdit* inviteCode = nullptr;
    QString error;
    Action onCreate;
};
QWidget* storeStep(const StoreView& view);

struct ProductView
{
    bool hasProduct = false;
    bool instagramDm = false;
    QString error;
    Action onSeed;
    Action onQuickImport;
    Action onProductForm;
    Action onSkip;
    Action onContinue;
};
QWidget* productStep(const ProductView& view);

struct ChooseChannelView
{
    QList<QuickSetupChannel> channels;
    std::optional<QuickSetupChannel> selected;
    std::function<void(QuickSetupChannel)> onSelect;
    Action onSkip;
};
QWidget* chooseChannelStep(const ChooseChannelView& view);

struct ConnectView
{
    std::optional<QuickSetupChannel> channel;
    bool connected = false;
    bool mayChange = true;
    Action onOpenConnect;
    Action onSkip;
    Action onContinue;
    Action onChange;
};
QWidget* connectStep(const ConnectView& view);

struct FinishView
{
    QuickSetupStatus status;
    Action onLeave;
    Action onContinue;
};
QWidget* finishStep(const FinishView& view);

// The spinner of the step's save on (in place of a button's text, or of its
// icon when it has one) or off.
void setStepBusy(QWidget* view, bool busy);
// The refusal of the step's last save under it ("stepError"); hidden while empty.
void setStepError(QWidget* view, const QString& error);

} // namespace orvanta::onboarding::quick_setup
