/*
 * Converts quick-setup progress to and from its saved JSON object and makes changed copies of it.
 * Reading is done field by field, so a bad flag or channel falls back to its default without
 * spoiling the others. Channels are written by name and read back by comparing with the same
 * names, so renaming one makes entries already saved lose their channel.
 */
#include "features/onboarding/quick_setup/quick_setup_prefs.h"

namespace orvanta::onboarding {

namespace {

// The type is tested before get<bool>(), which throws on a value such as the text "true".
bool flag(const Json& json, const char* key)
{
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

QList<QuickSetupChannel> QuickSetupChannel::available()
{
    // fromName() searches this list too, so a channel left out here could be saved but not read
    // back.
    return {telegram, bale, instagram, wordpress};
}

QString QuickSetupChannel::name() const
{
    switch (m_value) {
    case telegram:
        return QStringLiteral("telegram");
    case bale:
        return QStringLiteral("bale");
    case instagram:
        return QStringLiteral("instagram");
    case wordpress:
        return QStringLiteral("wordpress");
    }
    return {};
}

std::optional<QuickSetupChannel> QuickSetupChannel::fromName(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString name = QString::fromStdString(value.get<std::string>());
    for (const QuickSetupChannel channel : available()) {
        if (channel.name() == name)
            return channel;
    }
    return std::nullopt;
}

QuickSetupPrefs QuickSetupPrefs::fromJson(const Json& json)
{
    QuickSetupPrefs prefs;
    if (!json.is_object())
        return prefs;
    prefs.dismissed = flag(json, "dismissed");
    prefs.wizardSeen = flag(json, "wizardSeen");
    if (const auto it = json.find("selectedChannel"); it != json.end())
        prefs.selectedChannel = QuickSetupChannel::fromName(*it);
    prefs.skippedProduct = flag(json, "skippedProduct");
    prefs.skippedChannel = flag(json, "skippedChannel");
    // toJson() writes null for no mode, so null is kept away from workspaceModeFromApi().
    if (const auto it = json.find("workspaceMode"); it != json.end() && !it->is_null())
        prefs.workspaceMode = workspaceModeFromApi(*it);
    return prefs;
}

Json QuickSetupPrefs::toJson() const
{
    Json json = Json::object();
    json["dismissed"] = dismissed;
    json["wizardSeen"] = wizardSeen;
    // An unset channel is written as null, which fromName() reads as none.
    json["selectedChannel"] = selectedChannel ? Json(selectedChannel->name().toStdString()) : Json();
    json["skippedProduct"] = skippedProduct;
    json["skippedChannel"] = skippedChannel;
    json["workspaceMode"] = workspaceMode ? Json(workspaceModeToApi(*workspaceMode).toStdString()) : Json();
    return json;
}

QuickSetupPrefs QuickSetupPrefs::copyWith(const Changes& changes) const
{
    QuickSetupPrefs next = *this;
    next.dismissed = changes.dismissed.value_or(dismissed);
    next.wizardSeen = changes.wizardSeen.value_or(wizardSeen);
    // An unset channel in the changes means "keep", so removing one needs its own flag.
    if (changes.clearSelectedChannel)
        next.selectedChannel.reset();
    else if (changes.selectedChannel)
        next.selectedChannel = changes.selectedChannel;
    next.skippedProduct = changes.skippedProduct.value_or(skippedProduct);
    next.skippedChannel = changes.skippedChannel.value_or(skippedChannel);
    // A mode can be replaced here but not cleared.
    if (changes.workspaceMode)
        next.workspaceMode = changes.workspaceMode;
    return next;
}

} // namespace orvanta::onboarding
