/*
 * Pins down the shell's navigation for each role and workspace mode: the primary tabs, the flat
 * secondary menu, the same kind of entries grouped into sections, and the Persian and English
 * labels. The lists come from AppShellDestinations, which is given a mode and, for the menus, a
 * manager flag; no session or window is needed. Helpers reduce the answers to ids or section
 * names, which are compared with lists written out in full. A change in order therefore fails as
 * surely as a missing entry.
 */
#include "features/shell/shell_destinations.h"

#include "core/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace orvanta::shell;

using namespace orvanta;

namespace {

using Id = ShellNavId;

// Keeps order and duplicates, so comparing the result checks the position of each entry and not
// just its presence.
QList<Id> ids(const QList<ShellDestination>& list)
{
    QList<Id> out;
    for (const ShellDestination& d : list)
        out.append(d.id);
    return out;
}

QStringList sections(const QList<ShellNavGroup>& groups)
{
    QStringList out;
    for (const ShellNavGroup& g : groups)
        out.append(toString(g.section));
    return out;
}

// The pointer leads into the caller's list, so that list must be a named variable that outlives
// its use; a temporary would leave it dangling. A section that is absent gives nullptr, and the
// tests dereference the result directly, so they ask only for sections they expect in that role
// and mode.
const ShellNavGroup* group(const QList<ShellNavGroup>& groups, ShellNavSection section)
{
    for (const ShellNavGroup& g : groups) {
        if (g.section == section)
            return &g;
    }
    return nullptr;
}

// Bound at namespace scope, before a test body runs, so lookup gets no set-up from a test.
const AppLocalizations& fa = AppLocalizations::lookup(QStringLiteral("fa"));
const AppLocalizations& en = AppLocalizations::lookup(QStringLiteral("en"));

} // namespace

TEST(ShellDestinationsTest, PrimaryTabsPerMode)
{
    // The extra parentheses around the expected list keep the macro from splitting it at the
    // commas inside the braces.
    EXPECT_EQ(ids(AppShellDestinations::primaryFor(WorkspaceMode::full)),
              (QList<Id>{Id::dashboard, Id::orders, Id::products, Id::customers}));
    const QList<ShellDestination> dm = AppShellDestinations::primaryFor(WorkspaceMode::instagramDm);
    EXPECT_EQ(ids(dm), (QList<Id>{Id::dashboard, Id::inbox, Id::orders, Id::products}));
    // The Instagram home is the dashboard id labelled Home.
    EXPECT_EQ(dm[0].labelOf(fa), QStringLiteral("خانه"));
    EXPECT_EQ(dm[0].labelOf(en), QStringLiteral("Home"));
    for (const ShellDestination& d : dm)
        EXPECT_TRUE(d.primary);

    // Positions count from zero within the mode's own tabs: customers is the fourth tab in full
    // mode, hence 3, and has no position in Instagram-DM mode. There inbox takes position 1 and
    // pushes products from 2 to 3.
    EXPECT_EQ(AppShellDestinations::primaryIndexOf(Id::customers, WorkspaceMode::full), 3);
    EXPECT_EQ(AppShellDestinations::primaryIndexOf(Id::customers, WorkspaceMode::instagramDm), std::nullopt);
    EXPECT_EQ(AppShellDestinations::primaryIndexOf(Id::inbox, WorkspaceMode::instagramDm), 1);
    EXPECT_EQ(AppShellDestinations::primaryIndexOf(Id::inbox, WorkspaceMode::full), std::nullopt);
    EXPECT_EQ(AppShellDestinations::primaryIndexOf(Id::products, WorkspaceMode::instagramDm), 3);
}

// The menu below the tabs for each role and mode.
TEST(ShellDestinationsTest, SecondaryEntriesByRoleAndMode)
{
    struct Case
    {
        bool manager;
        WorkspaceMode mode;
        QList<Id> expected;
    };
    // Full mode has 25 entries for a manager and 10 for others. Instagram-DM mode puts customers
    // first, since it is no tab there, and leaves out inbox, which is one. For a manager it also
    // drops telegramBot, baleBot and wordpress, so 25 becomes 25 + 1 - 4 = 22; for others the
    // count stays at 10.
    const Case cases[] = {
        {false, WorkspaceMode::full,
         {Id::discountCodes, Id::todos, Id::stocks, Id::support, Id::inbox, Id::dmAutomation, Id::manualComments,
          Id::shippingMethods, Id::shippingLabel, Id::orderInvoice}},
        {true, WorkspaceMode::full,
         {Id::discountCodes, Id::todos, Id::stocks, Id::support, Id::inbox, Id::dmAutomation, Id::commentToDm,
          Id::manualComments, Id::selfServeCheckout, Id::instagramEngage, Id::smartAssistant, Id::instagram,
          Id::shippingMethods, Id::shippingLabel, Id::orderInvoice, Id::storeInfo, Id::storePayment, Id::loyalty,
          Id::smsMarketing, Id::telegramBot, Id::baleBot, Id::wordpress, Id::team, Id::activityLogs,
          Id::switchWorkspaceMode}},
        {false, WorkspaceMode::instagramDm,
         {Id::customers, Id::discountCodes, Id::todos, Id::stocks, Id::support, Id::dmAutomation, Id::manualComments,
          Id::shippingMethods, Id::shippingLabel, Id::orderInvoice}},
        {true, WorkspaceMode::instagramDm,
         {Id::customers, Id::discountCodes, Id::todos, Id::stocks, Id::support, Id::dmAutomation, Id::commentToDm,
          Id::manualComments, Id::selfServeCheckout, Id::instagramEngage, Id::smartAssistant, Id::instagram,
          Id::shippingMethods, Id::shippingLabel, Id::orderInvoice, Id::storeInfo, Id::storePayment, Id::loyalty,
          Id::smsMarketing, Id::team, Id::activityLogs, Id::switchWorkspaceMode}},
    };
    for (const Case& c : cases) {
        // The cases share one assertion, so the trace tells which role and mode failed.
        SCOPED_TRACE(testing::Message() << "manager " << c.manager << " mode " << int(c.mode));
        EXPECT_EQ(ids(AppShellDestinations::secondaryForRole(c.manager, c.mode)), c.expected);
    }
}

TEST(ShellDestinationsTest, GroupsForAStaffMemberInFullMode)
{
    // False stands for a member who is not a manager, as in secondaryForRole.
    const QList<ShellNavGroup> groups = AppShellDestinations::groupsFor(false, WorkspaceMode::full);
    // No channel settings (all manager-only) and no management.
    EXPECT_EQ(sections(groups), (QStringList{QStringLiteral("ShellNavSection.operations"),
                                             QStringLiteral("ShellNavSection.instagram"),
                                             QStringLiteral("ShellNavSection.orderSettings"),
                                             QStringLiteral("ShellNavSection.contact"),
                                             QStringLiteral("ShellNavSection.account")}));
    EXPECT_EQ(ids(group(groups, ShellNavSection::contact)->destinations),
              (QList<Id>{Id::platformSupport, Id::contactWhatsApp, Id::knowledgeBase, Id::downloads}));
    // The wallet is for managers only.
    EXPECT_EQ(ids(group(groups, ShellNavSection::account)->destinations),
              (QList<Id>{Id::switchStore, Id::theme, Id::language, Id::logout}));
}

TEST(ShellDestinationsTest, GroupsForAnOwnerInEachMode)
{
    const QList<ShellNavGroup> dm = AppShellDestinations::groupsFor(true, WorkspaceMode::instagramDm);
    // The five sections a staff member gets in full mode, plus channelSettings and management,
    // which are both looked up below.
    EXPECT_EQ(sections(dm).size(), 7);
    // Customers has no tab in this mode, so it has to be reachable from the menu, at the head of
    // operations.
    EXPECT_EQ(group(dm, ShellNavSection::operations)->destinations.first().id, Id::customers);
    // Only the shared channel settings: no bots in Instagram-DM mode.
    EXPECT_EQ(ids(group(dm, ShellNavSection::channelSettings)->destinations),
              (QList<Id>{Id::storeInfo, Id::storePayment, Id::loyalty, Id::smsMarketing}));
    // The switch entry keeps its id in both modes, but its label names the mode it leads to: all
    // features from here, Instagram-only from full mode further down.
    const ShellDestination dmSwitch = group(dm, ShellNavSection::management)->destinations.last();
    EXPECT_EQ(dmSwitch.id, Id::switchWorkspaceMode);
    EXPECT_EQ(dmSwitch.labelOf(fa), QStringLiteral("فعال\u200cسازی همه امکانات"));
    EXPECT_EQ(dmSwitch.labelOf(en), QStringLiteral("Enable all features"));
    // The wallet comes ahead of switchStore, which opens the account section for staff.
    EXPECT_EQ(ids(group(dm, ShellNavSection::account)->destinations).first(), Id::smsWallet);

    const QList<ShellNavGroup> full = AppShellDestinations::groupsFor(true, WorkspaceMode::full);
    const QList<ShellDestination> management = group(full, ShellNavSection::management)->destinations;
    // Wordpress belongs to management and not to the channel settings, and only full mode has it.
    EXPECT_EQ(ids(management), (QList<Id>{Id::wordpress, Id::team, Id::activityLogs, Id::switchWorkspaceMode}));
    EXPECT_EQ(management.last().labelOf(fa), QStringLiteral("حالت فقط اینستاگرام"));
    EXPECT_EQ(management.last().labelOf(en), QStringLiteral("Instagram-only mode"));
    const QList<ShellDestination> channels = group(full, ShellNavSection::channelSettings)->destinations;
    EXPECT_EQ(channels.size(), 6);
    // The subsections lie one after the other: the four shared entries fill indexes 0 to 3 and the
    // two bots 4 and 5. Checking 3 and 4 pins the border between them.
    EXPECT_EQ(channels[3].subsection, ShellChannelSubsection::shared);
    EXPECT_EQ(channels[4].subsection, ShellChannelSubsection::bots);
}

TEST(ShellDestinationsTest, LabelsAndTitlesInBothLanguages)
{
    EXPECT_EQ(ShellLabelIdL10n::localize(ShellLabelId::orders, fa), QStringLiteral("سفارش\u200cها"));
    EXPECT_EQ(ShellLabelIdL10n::localize(ShellLabelId::logout, en), QStringLiteral("Log out"));
    EXPECT_EQ(ShellLabelIdL10n::localize(ShellLabelId::knowledgeBase, en), QStringLiteral("Help center"));
    // The primary section carries the Persian word for sales, so its label can't be derived from
    // the enum name.
    EXPECT_EQ(ShellNavSectionLabel::localize(ShellNavSection::primary, fa), QStringLiteral("فروش"));
    EXPECT_EQ(ShellNavSectionLabel::localize(ShellNavSection::channelSettings, en), QStringLiteral("Store and channel settings"));
    // The same localize name takes a section or a channel subsection; the argument's type picks
    // the overload.
    EXPECT_EQ(ShellNavSectionLabel::localize(ShellChannelSubsection::bots, en), QStringLiteral("Bots"));
    EXPECT_EQ(ShellNavSectionLabel::localize(ShellChannelSubsection::shared, fa), QStringLiteral("مشترک فروشگاه"));
    // Every label exists in both languages.
    for (int i = 0; i < shellLabelIdCount; ++i) {
        // The cast from int needs the label ids to run from 0 to shellLabelIdCount - 1 without
        // gaps. The count has to grow with the enum, or labels added at its end go unchecked.
        EXPECT_FALSE(ShellLabelIdL10n::localize(ShellLabelId(i), fa).isEmpty());
        EXPECT_FALSE(ShellLabelIdL10n::localize(ShellLabelId(i), en).isEmpty());
    }
    // The names carry their enum type in front, the form the section lists above are compared in.
    EXPECT_EQ(toString(ShellNavId::inbox), QStringLiteral("ShellNavId.inbox"));
    EXPECT_EQ(toString(ShellNavId::logout), QStringLiteral("ShellNavId.logout"));
    EXPECT_EQ(toString(ShellLabelId::instagramSettings), QStringLiteral("ShellLabelId.instagramSettings"));
    EXPECT_EQ(toString(ShellChannelSubsection::bots), QStringLiteral("ShellChannelSubsection.bots"));
}
