#pragma once

#include "core/json.h"
#include "core/session/workspace_mode.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta::onboarding {

// The wizard's steps in their order.
enum class QuickSetupStep { welcome, profile, chooseWorkspace, store, product, chooseChannel, connect, finish };

// The first sales channel a user can pick, saved by its name.
class QuickSetupChannel final
{
public:
    enum Value { telegram, bale, instagram, wordpress };

    constexpr QuickSetupChannel(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // All four, in the order the wizard offers them.
    static QList<QuickSetupChannel> available();
    // "telegram", "bale", "instagram", "wordpress".
    QString name() const;
    // The exact name (case matters); anything else is none.
    static std::optional<QuickSetupChannel> fromName(const Json& value);

private:
    Value m_value;
};

// A user's progress through quick setup, per store (or per user before a
// store exists). Saved as one JSON object; every field has a default, which
// is also what a store or user with nothing saved gets.
struct QuickSetupPrefs
{
    bool dismissed = false;
    bool wizardSeen = false;
    std::optional<QuickSetupChannel> selectedChannel;
    bool skippedProduct = false;
    bool skippedChannel = false;
    std::optional<WorkspaceMode> workspaceMode;

    // Tolerant: booleans are true only for JSON true, unknown channels and
    // a missing object read as the defaults.
    static QuickSetupPrefs fromJson(const Json& json);
    // The six keys in their saved order.
    Json toJson() const;

    // A field left unset keeps its value; clearSelectedChannel wins over selectedChannel.
    struct Changes
    {
        std::optional<bool> dismissed;
        std::optional<bool> wizardSeen;
        std::optional<QuickSetupChannel> selectedChannel;
        bool clearSelectedChannel = false;
        std::optional<bool> skippedProduct;
        std::optional<bool> skippedChannel;
        std::optional<WorkspaceMode> workspaceMode;
    };
    QuickSetupPrefs copyWith(const Changes& changes) const;

    friend bool operator==(const QuickSetupPrefs& a, const QuickSetupPrefs& b)
    {
        return a.dismissed == b.dismissed && a.wizardSeen == b.wizardSeen
            && a.selectedChannel.has_value() == b.selectedChannel.has_value()
            && (!a.selectedChannel || QuickSetupChannel::Value(*a.selectedChannel) == QuickSetupChannel::Value(*b.selectedChannel))
            && a.skippedProduct == b.skippedProduct && a.skippedChannel == b.skippedChannel
            && a.workspaceMode == b.workspaceMode;
    }
};

} // namespace orvanta::onboarding
