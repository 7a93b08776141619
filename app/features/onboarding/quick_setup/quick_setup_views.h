#pragma once

// The views of the wizard's steps: built afresh from the page's values and
// callbacks, holding no state of their own. A callback left empty hides its
// action (its page is not available).

#include "core/session/workspace_mode.h"
#include "features/onboarding/quick_setup/quick_setup_prefs.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace orvanta::quick_setup {

using Action = std::function<void()>;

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
    bool busy = false;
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
    bool busy = false;
    QString error;
    Action onCreate;
};
QWidget* storeStep(const StoreView& view);

struct ProductView
{
    bool hasProduct = false;
    bool instagramDm = false;
    bool busy = false;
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

// A button that shows a small spinner while busy: in place of its text, or
// of its icon when it has one.
QPushButton* busyButton(const QString& text, const char* variant, bool busy, const QString& iconName = {});

} // namespace orvanta::quick_setup
