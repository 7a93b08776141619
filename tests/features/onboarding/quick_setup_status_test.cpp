/*
 * Tests how quick setup progress is saved, how a store's status is worked out, and how the two
 * decide what the user is shown. Progress goes through QuickSetupService into the fixture's
 * preferences as one JSON entry, keyed by store id or, before a store exists, by user id. The
 * status comes from the session, the saved progress and three scripted backend reads, or is filled
 * in by hand where only its rules are checked. Tests that save through the session sign in first,
 * because the ids in the key come from it. The last tests join both halves: role, replies and
 * saved progress together decide whether the wizard launches.
 */
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta::onboarding;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// The helpers run each coroutine to its end through test::run, so a load or save has finished
// before the next line checks its effect.
class QuickSetupStatusTest : public test::PageTest
{
protected:
    // What the three reads answer for the current store.
    void scriptReads(Json products, Json channels = Json::array(), Json keys = Json::array())
    {
        // The products reply is passed whole because its count can come from several places in it.
        // Channels and keys are passed as bare lists and get their data wrapper here.
        primary->script("GET", "/products", Reply::json(products));
        primary->script("GET", "/channels", Reply::json(Json{{"data", channels}}));
        primary->script("GET", "/stores/current/api-keys", Reply::json(Json{{"data", keys}}));
    }

    // The list is empty on purpose: productTotal(2) gives a product through the total alone, so a
    // load that looked at the rows first would fail.
    static Json productTotal(int total) { return Json{{"data", Json::array()}, {"total", total}}; }
    // is_active is a real boolean here; a test that wants it as text has to build its own object.
    static Json channel(const char* type, bool active) { return Json{{"type", type}, {"is_active", active}}; }

    // Lets a failed load throw, which the wrong-shape test relies on. Use loadOrNone() where a
    // failure should come back as an empty value.
    QuickSetupStatus loadStatus() { return test::run(QuickSetupStatus::load(*session)); }
    // This read can also write: the first load for a store without an entry copies the user's
    // entry to the store's key.
    QuickSetupPrefs loadPrefs() { return test::run(QuickSetupService::loadPrefsForSession(*session)); }

    // A signed-in user with no store yet (a new phone number signs up).
    void signInWithoutStore() { signIn(QStringLiteral("09120000077")); }

    // Adds a store in which the seeded owner has the given role, and selects it.
    void joinStoreAs(const std::string& role, long long id = 60)
    {
        {
            // The inner block frees the mutex before signIn(), so signing in does not run while
            // the backend's data is held.
            std::lock_guard lock(primary->mutex());
            primary->data()["stores"].push_back(Json{{"id", id},
                                                     {"name", "فروشگاه همکار"},
                                                     {"workspace_mode", "full"},
                                                     {"members", Json::array({Json{{"user_id", 1}, {"role", role}}})}});
        }
        // The store has to be in the data before this point, so that it exists when its id is
        // selected.
        signIn();
        selectStore(id);
    }

    // Empty when the key has no entry, which lets a test tell "not written" from a stored text.
    std::optional<QString> stored(const QString& key) const { return prefs.string(key); }
};

// --- saved progress

TEST_F(QuickSetupStatusTest, PrefsKeysFollowTheStoreElseTheUser)
{
    // The store id wins although a user id is given too. The "u" in the other form keeps store 7
    // and user 7 from sharing an entry.
    EXPECT_EQ(QuickSetupService::prefsKey(7, 3), QStringLiteral("quick_setup_v1_7"));
    EXPECT_EQ(QuickSetupService::prefsKey(std::nullopt, 3), QStringLiteral("quick_setup_v1_u3"));
    EXPECT_THROW(QuickSetupService::prefsKey(std::nullopt, std::nullopt), std::invalid_argument);

    // Without any id nothing is read or written.
    test::run(QuickSetupService::savePrefs(QuickSetupPrefs{.dismissed = true}, std::nullopt, std::nullopt));
    // Looks at the whole preference store, so a write under any key would show. Save and load thus
    // accept the missing ids on which prefsKey throws.
    EXPECT_TRUE(prefs.values().isEmpty());
    EXPECT_EQ(test::run(QuickSetupService::loadPrefs(std::nullopt, std::nullopt)), QuickSetupPrefs{});
}

// The saved text is compared character by character, so a renamed, reordered or dropped key fails
// here even if loadPrefs() could still read the entry.
TEST_F(QuickSetupStatusTest, SavedFormHasTheSixKeysInOrder)
{
    // Neighbouring booleans differ (false then true, true then false), so two swapped fields
    // change the text.
    const QuickSetupPrefs saved{.dismissed = false,
                                .wizardSeen = true,
                                .selectedChannel = QuickSetupChannel::wordpress,
                                .skippedProduct = true,
                                .skippedChannel = false,
                                .workspaceMode = WorkspaceMode::instagramDm};
    // Both ids are given, and the entry must land under store 9, not under user 1.
    test::run(QuickSetupService::savePrefs(saved, 9, 1));
    EXPECT_EQ(stored(QStringLiteral("quick_setup_v1_9")).value_or(QString()),
              QStringLiteral(R"({"dismissed":false,"wizardSeen":true,"selectedChannel":"wordpress",)"
                             R"("skippedProduct":true,"skippedChannel":false,"workspaceMode":"instagram_dm"})"));
    EXPECT_EQ(test::run(QuickSetupService::loadPrefs(9, 1)), saved);

    // An unset channel or mode is written as null and not left out, so a default entry still has
    // all six keys.
    test::run(QuickSetupService::savePrefs(QuickSetupPrefs{}, std::nullopt, 1));
    EXPECT_EQ(stored(QStringLiteral("quick_setup_v1_u1")).value_or(QString()),
              QStringLiteral(R"({"dismissed":false,"wizardSeen":false,"selectedChannel":null,)"
                             R"("skippedProduct":false,"skippedChannel":false,"workspaceMode":null})"));
}

// Text that is no JSON object gives the defaults, while inside an object each field is judged by
// itself, so one bad value does not lose its neighbours.
TEST_F(QuickSetupStatusTest, StoredTextIsReadTolerantly)
{
    struct Case
    {
        const char* name;
        QString text;
        QuickSetupPrefs expected;
    };
    // Unknown names are not treated alike: an unknown channel reads as none, but an unknown mode
    // reads as full. Only the null mode stays unset. In the boolean case "true" as text and 1 both
    // read as false, while the real true beside them is kept.
    const Case cases[] = {
        {"not JSON", QStringLiteral("{dismissed: true"), {}},
        {"JSON but not an object", QStringLiteral("[true, true]"), {}},
        {"a JSON string", QStringLiteral(R"("wizardSeen")"), {}},
        {"empty object", QStringLiteral("{}"), {}},
        {"booleans only when exactly true", QStringLiteral(R"({"dismissed":"true","wizardSeen":1,"skippedProduct":true})"),
         {.skippedProduct = true}},
        {"channel name in another case", QStringLiteral(R"({"selectedChannel":"Telegram"})"), {}},
        {"unknown channel", QStringLiteral(R"({"selectedChannel":"whatsapp"})"), {}},
        {"known channel", QStringLiteral(R"({"selectedChannel":"bale"})"), {.selectedChannel = QuickSetupChannel::bale}},
        {"null mode", QStringLiteral(R"({"workspaceMode":null})"), {}},
        {"unknown mode is full", QStringLiteral(R"({"workspaceMode":"pro"})"), {.workspaceMode = WorkspaceMode::full}},
        {"instagram mode", QStringLiteral(R"({"workspaceMode":"instagram_dm"})"),
         {.workspaceMode = WorkspaceMode::instagramDm}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same key, so nothing carries over. The load below passes no
        // user id, so no user entry can stand in for this one.
        prefs.setString(QStringLiteral("quick_setup_v1_4"), c.text);
        EXPECT_EQ(test::run(QuickSetupService::loadPrefs(4, std::nullopt)), c.expected);
    }
}

TEST_F(QuickSetupStatusTest, CorruptEntryReadsAsDefaultsAndTheNextSaveReplacesIt)
{
    signIn();
    // signIn() selects store 1, hence the key ending in 1.
    prefs.setString(QStringLiteral("quick_setup_v1_1"), QStringLiteral("\x01garbage"));
    EXPECT_EQ(loadPrefs(), QuickSetupPrefs{});
    // Marking a step loads the entry, changes it and saves it whole. The unreadable text loads as
    // defaults, so the saved result is the defaults plus this one flag.
    test::run(QuickSetupService::markProductSkipped(*session));
    EXPECT_EQ(loadPrefs(), (QuickSetupPrefs{.skippedProduct = true}));
}

// Follows one user across the creation of the store: progress is kept under the user's key, copied
// once, and from then on the two entries go separate ways.
TEST_F(QuickSetupStatusTest, ProgressBeforeAStoreMovesToTheFirstStore)
{
    signInWithoutStore();
    const qint64 userId = *QuickSetupService::userIdOf(*session);
    EXPECT_FALSE(QuickSetupService::storeIdOf(*session));

    // Choosing the instagram mode also selects the instagram channel, as the checks below show; no
    // separate call sets it.
    test::run(QuickSetupService::setWorkspaceMode(*session, WorkspaceMode::instagramDm));
    const QString userKey = QStringLiteral("quick_setup_v1_u") + QString::number(userId);
    // Must stop the test on failure, because this entry is dereferenced in the last check.
    ASSERT_TRUE(stored(userKey));
    const QuickSetupPrefs beforeStore = loadPrefs();
    EXPECT_EQ(beforeStore.workspaceMode, WorkspaceMode::instagramDm);
    ASSERT_TRUE(beforeStore.selectedChannel);
    EXPECT_EQ(beforeStore.selectedChannel->name(), QStringLiteral("instagram"));

    // Creating the store also selects it, so storeIdOf() gives the new id straight after.
    const Json created = test::run(session->createStore(QStringLiteral("گلخانه"), WorkspaceMode::instagramDm));
    const qint64 storeId = *QuickSetupService::storeIdOf(*session);
    const QString storeKey = QStringLiteral("quick_setup_v1_") + QString::number(storeId);
    // Creation itself copies nothing. Were an entry already here, the checks after it could not
    // show that the first load makes the copy.
    EXPECT_FALSE(stored(storeKey));

    // The first load for the store copies the user's entry; later writes go to the store.
    EXPECT_EQ(loadPrefs(), beforeStore);
    // Compares the stored texts, which proves the copy was written under the store's key and not
    // just returned by the load.
    EXPECT_EQ(stored(storeKey), stored(userKey));
    test::run(QuickSetupService::markWizardSeen(*session));
    EXPECT_TRUE(loadPrefs().wizardSeen);
    // The user's entry is parsed directly, since loadPrefs() now reads the store's. It must still
    // say "not seen": the later write went to the store alone.
    EXPECT_FALSE(QuickSetupPrefs::fromJson(*json::parse(stored(userKey)->toUtf8())).wizardSeen);
}

// Each check compares the whole struct, so an operation that touched a further field would fail
// too.
TEST_F(QuickSetupStatusTest, OperationsChangeOnlyTheirFields)
{
    signIn();
    test::run(QuickSetupService::setSelectedChannel(*session, QuickSetupChannel::telegram));
    EXPECT_EQ(loadPrefs(), (QuickSetupPrefs{.selectedChannel = QuickSetupChannel::telegram}));

    // Skipping the channel step also drops the chosen channel: telegram is gone from the expected
    // value.
    test::run(QuickSetupService::markChannelSkipped(*session));
    EXPECT_EQ(loadPrefs(), (QuickSetupPrefs{.skippedChannel = true}));

    // Choosing none keeps the saved channel but still clears the skip.
    test::run(QuickSetupService::setSelectedChannel(*session, QuickSetupChannel::bale));
    test::run(QuickSetupService::markChannelSkipped(*session));
    test::run(QuickSetupService::setSelectedChannel(*session, std::nullopt));
    // The skip had already removed bale, so choosing none finds no channel to keep. With the skip
    // cleared as well, the entry is back at its defaults.
    EXPECT_EQ(loadPrefs(), QuickSetupPrefs{});

    test::run(QuickSetupService::setSelectedChannel(*session, QuickSetupChannel::wordpress));
    // The full mode leaves wordpress selected, unlike the instagram mode, which brings its own
    // channel.
    test::run(QuickSetupService::setWorkspaceMode(*session, WorkspaceMode::full));
    EXPECT_EQ(loadPrefs(),
              (QuickSetupPrefs{.selectedChannel = QuickSetupChannel::wordpress, .workspaceMode = WorkspaceMode::full}));

    // Dismissing sets two flags, as a dismissed wizard also counts as seen.
    test::run(QuickSetupService::markDismissed(*session));
    const QuickSetupPrefs dismissed = loadPrefs();
    EXPECT_TRUE(dismissed.dismissed);
    EXPECT_TRUE(dismissed.wizardSeen);
}

TEST_F(QuickSetupStatusTest, MarkWizardSeenWritesOnlyWhenNotYetSeen)
{
    signIn();
    // A short entry shows whether it was rewritten: a save writes all six keys.
    prefs.setString(QStringLiteral("quick_setup_v1_1"), QStringLiteral(R"({"wizardSeen":true})"));
    test::run(QuickSetupService::markWizardSeen(*session));
    // The one-key text is unchanged, so no save took place.
    EXPECT_EQ(stored(QStringLiteral("quick_setup_v1_1")), QStringLiteral(R"({"wizardSeen":true})"));

    // Without a wizardSeen key the flag reads as false, so this time there is a save, and it must
    // carry skippedProduct over.
    prefs.setString(QStringLiteral("quick_setup_v1_1"), QStringLiteral(R"({"skippedProduct":true})"));
    test::run(QuickSetupService::markWizardSeen(*session));
    EXPECT_EQ(loadPrefs(), (QuickSetupPrefs{.wizardSeen = true, .skippedProduct = true}));
}

// --- the status

TEST_F(QuickSetupStatusTest, ProductCountPrefersTheStatusCount)
{
    signIn();
    struct Case
    {
        const char* name;
        Json reply;
        bool hasProduct;
    };
    // The sources are tried in order: status_counts.total, then total, then the length of data. A
    // source that is no usable number passes the question on, but 0 is an answer and stops the
    // search. With total -1 and one row, the row decides and the result is true; with 1e300 and an
    // empty page, the length 0 decides and the result is false.
    const Case cases[] = {
        {"status count 0 wins over total 5", Json{{"status_counts", Json{{"total", 0}}}, {"total", 5}}, false},
        {"status count", Json{{"status_counts", Json{{"total", 2}}}}, true},
        {"paging total", Json{{"total", 3}, {"data", Json::array()}}, true},
        {"total as text is not a number", Json{{"total", "4"}, {"data", Json::array()}}, false},
        {"length of the page", Json{{"data", Json::array({Json{{"id", 1}}})}}, true},
        {"real total", Json{{"total", 0.5}}, false},
        // Out of range reads as absent, so the next source counts.
        {"status count 1e300", Json{{"status_counts", Json{{"total", 1e300}}}, {"total", 3}}, true},
        {"total 1e300, empty page", Json{{"data", Json::array()}, {"total", 1e300}}, false},
        {"total -1, one product", Json{{"data", Json::array({Json{{"id", 1}}})}, {"total", -1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReads(c.reply);
        EXPECT_EQ(loadStatus().hasProduct, c.hasProduct);
    }
    const auto asked = sentToEither("/products");
    // back() on an empty list is undefined, so the test has to stop here if no request was
    // recorded.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().queryValue("page"), "1");
    // One row is enough, because the status asks only whether there is a product at all, not how
    // many.
    EXPECT_EQ(asked.back().queryValue("per_page"), "1");
    EXPECT_EQ(asked.back().header("x-store-id"), "1");
}

// A read that came but cannot be read decides nothing: the status fails (and
// the wizard is not opened), rather than saying "no products" or "no channels".
TEST_F(QuickSetupStatusTest, AnUnreadableAnswerFailsTheStatusInsteadOfDecidingOnIt)
{
    signIn();
    Reply notJson;
    notJson.body = "<html>ok</html>";
    struct Case
    {
        const char* name;
        const char* path;
        Reply reply;
    };
    // Each case spoils one read while the other two stay good, so that read alone can fail the
    // status. 9223372036854775808 is one more than a signed 64-bit integer holds, so the total
    // reads as absent, and with no list behind it nothing is left to count.
    const Case cases[] = {
        {"products: no count and no list", "/products", Reply::json(Json::object())},
        {"products: data null", "/products", Reply::json(Json{{"data", nullptr}})},
        {"products: a total past 2^63 and no list", "/products", Reply::json(Json{{"total", 9223372036854775808ULL}})},
        {"products: no JSON", "/products", notJson},
        {"channels: data missing", "/channels", Reply::json(Json{{"message", "ok"}})},
        {"api keys: data null", "/stores/current/api-keys", Reply::json(Json{{"data", nullptr}})},
        {"api keys: no JSON", "/stores/current/api-keys", notJson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the broken reply of the case before could still answer its path, and the
        // new case would fail for the wrong reason.
        primary->clearScripts();
        fallback->clearScripts();
        scriptReads(productTotal(0), Json::array(), Json::array());
        // The newest script of a path answers.
        primary->script("GET", c.path, c.reply);
        // Both backends give the broken answer, so a read that turns to the fallback finds nothing
        // better there.
        fallback->script("GET", c.path, c.reply);
        EXPECT_FALSE(test::run(QuickSetupStatus::loadOrNone(*session)).has_value());
    }
}

TEST_F(QuickSetupStatusTest, ChannelFlagsTakeTheLastItemOfEachType)
{
    signIn();
    // Telegram comes twice, true then false, and the later item decides. The text "true" does not
    // count as active, and the item that is no object is passed over without failing the load.
    scriptReads(productTotal(1),
                Json::array({channel("telegram", true), channel("telegram", false), channel("bale", true),
                             Json{{"type", "instagram"}, {"is_active", "true"}}, Json("not an object")}),
                Json::array({Json{{"id", 1}}}));
    const QuickSetupStatus status = loadStatus();
    EXPECT_FALSE(status.telegramActive);
    EXPECT_TRUE(status.baleActive);
    EXPECT_FALSE(status.instagramActive);
    EXPECT_TRUE(status.hasApiKey);
    // None of the three scripted replies carries a mode; it belongs to the signed-in store.
    EXPECT_EQ(status.workspaceMode, WorkspaceMode::full);
}

// An error status means "no" for the flags of that read and the load goes on, but a successful
// reply of the wrong shape makes the load throw.
TEST_F(QuickSetupStatusTest, BackendErrorsClearOnlyTheirFlagsButAnotherShapeFails)
{
    signIn();
    scriptReads(productTotal(2), Json::array({channel("instagram", true)}), Json::array({Json{{"id", 1}}}));
    // Replaces the good channels reply scripted just above, so instagramActive would be true if
    // the error were ignored.
    primary->script("GET", "/channels", Reply::error(500, "خطا"));
    QuickSetupStatus status = loadStatus();
    EXPECT_TRUE(status.hasProduct);
    EXPECT_FALSE(status.instagramActive);
    EXPECT_TRUE(status.hasApiKey);

    // The channels path still answers 500 here, so all three reads fail at once and the load must
    // still return a status.
    primary->script("GET", "/products", Reply::error(403, "دسترسی ندارید"));
    primary->script("GET", "/stores/current/api-keys", Reply::error(404, "پیدا نشد"));
    status = loadStatus();
    EXPECT_FALSE(status.hasProduct);
    EXPECT_FALSE(status.hasApiKey);

    // Here data is an object instead of a list. The other two paths still answer with errors,
    // which were shown above not to throw, so the exception comes from this reply.
    primary->script("GET", "/channels", Reply::json(Json{{"data", Json{{"telegram", true}}}}));
    EXPECT_THROW(loadStatus(), std::runtime_error);
}

TEST_F(QuickSetupStatusTest, UserWithoutStoreNeedsNoReads)
{
    signInWithoutStore();
    // Forgets the requests made while signing in, so that whatever is found below was sent by
    // loadStatus().
    clearSent();
    const QuickSetupStatus status = loadStatus();
    EXPECT_FALSE(status.hasStore);
    EXPECT_TRUE(status.needsProfile);
    EXPECT_FALSE(status.workspaceMode);
    EXPECT_TRUE(sentToEither("/products").empty());
    EXPECT_TRUE(sentToEither("/channels").empty());
    EXPECT_TRUE(status.shouldAutoLaunch());
    EXPECT_TRUE(status.shouldShowUi());
    EXPECT_FALSE(status.shouldShowDashboardCard());
    EXPECT_EQ(status.resumeStep(false), QuickSetupStep::welcome);
    // With neither a store nor a saved mode the list is at its longest: the steps for choosing a
    // workspace and creating a store are in, and the channel choice is kept as in full mode.
    EXPECT_EQ(status.wizardSteps(),
              (QList<QuickSetupStep>{QuickSetupStep::welcome, QuickSetupStep::profile, QuickSetupStep::chooseWorkspace,
                                     QuickSetupStep::store, QuickSetupStep::product, QuickSetupStep::chooseChannel,
                                     QuickSetupStep::connect, QuickSetupStep::finish}));
}

// Statuses are built by hand, so no reply or stored entry plays a part. Activation takes a product
// and a channel that suits the mode: an API key or telegram will do in full mode, while instagram
// mode wants instagram itself.
TEST_F(QuickSetupStatusTest, ActivationAndVisibility)
{
    using M = WorkspaceMode;
    struct Case
    {
        const char* name;
        QuickSetupStatus status;
        bool activated;
        bool autoLaunch;
        bool card;
    };
    // Every flag not set here keeps its default, so the result is a store with no product and no
    // channel until a case changes it.
    const auto store = [](M mode, QuickSetupPrefs p = {}) {
        QuickSetupStatus s;
        s.hasStore = true;
        s.workspaceMode = mode;
        s.prefs = p;
        return s;
    };
    // Takes the status by value and returns the changed copy, which lets each case be written as a
    // single expression.
    const auto with = [](QuickSetupStatus s, auto change) {
        change(s);
        return s;
    };
    const QuickSetupPrefs seen{.wizardSeen = true};
    // The profile case has a product and a key and was already seen, yet is not activated and
    // launches again, so a missing profile outweighs the rest. Without that need, "seen" ends the
    // automatic launch and leaves the card, until dismissal or activation removes the card as
    // well.
    const Case cases[] = {
        {"full, product and only an API key", with(store(M::full), [](auto& s) { s.hasProduct = s.hasApiKey = true; }), true,
         false, false},
        {"full, product but no channel", with(store(M::full), [](auto& s) { s.hasProduct = true; }), false, true, false},
        {"full, channel but no product", with(store(M::full), [](auto& s) { s.baleActive = true; }), false, true, false},
        {"instagram, product and telegram only", with(store(M::instagramDm), [](auto& s) { s.hasProduct = s.telegramActive = true; }),
         false, true, false},
        {"instagram, product and instagram", with(store(M::instagramDm), [](auto& s) { s.hasProduct = s.instagramActive = true; }),
         true, false, false},
        {"seen: the card takes over", store(M::full, seen), false, false, true},
        {"seen and dismissed", store(M::full, QuickSetupPrefs{.dismissed = true, .wizardSeen = true}), false, false, false},
        {"seen but activated", with(store(M::full, seen), [](auto& s) { s.hasProduct = s.telegramActive = true; }), true,
         false, false},
        {"needs a profile", with(store(M::full, seen), [](auto& s) { s.needsProfile = true; s.hasProduct = s.hasApiKey = true; }),
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.isActivated(), c.activated);
        EXPECT_EQ(c.status.shouldAutoLaunch(), c.autoLaunch);
        EXPECT_EQ(c.status.shouldShowDashboardCard(), c.card);
        // The wizard and the card never both offer themselves.
        EXPECT_FALSE(c.status.shouldAutoLaunch() && c.status.shouldShowDashboardCard());
    }
}

// Cases go from the first rule to the last, each clearing the rule before it so that the next one
// decides.
TEST_F(QuickSetupStatusTest, ResumeStepTakesTheFirstRuleThatApplies)
{
    using S = QuickSetupStep;
    // Starts with the wizard seen, because an unseen one resumes at welcome whatever else is set.
    const auto seenStore = [](WorkspaceMode mode) {
        QuickSetupStatus s;
        s.hasStore = true;
        s.workspaceMode = mode;
        s.prefs.wizardSeen = true;
        return s;
    };
    struct Case
    {
        const char* name;
        QuickSetupStatus status;
        S expected;
    };
    // push_back copies the status, so a block can go on changing s without altering the cases it
    // has already added.
    std::vector<Case> cases;
    {
        QuickSetupStatus s = seenStore(WorkspaceMode::full);
        s.prefs.wizardSeen = false;
        // Both the welcome and the profile rule would apply here; the expected welcome shows which
        // comes first.
        s.needsProfile = true;
        cases.push_back({"not seen yet", s, S::welcome});
    }
    {
        QuickSetupStatus s = seenStore(WorkspaceMode::full);
        s.needsProfile = true;
        cases.push_back({"needs a profile", s, S::profile});
    }
    {
        // A fresh status has no store, so the mode can come only from the saved progress.
        QuickSetupStatus s;
        s.prefs.wizardSeen = true;
        cases.push_back({"no store, no mode chosen", s, S::chooseWorkspace});
        s.prefs.workspaceMode = WorkspaceMode::instagramDm;
        cases.push_back({"no store, mode chosen", s, S::store});
    }
    {
        QuickSetupStatus s = seenStore(WorkspaceMode::full);
        cases.push_back({"no product", s, S::product});
        // A skipped product counts as done for resuming, though hasProduct stays false.
        s.prefs.skippedProduct = true;
        cases.push_back({"product skipped, no channel chosen", s, S::chooseChannel});
        s.prefs.selectedChannel = QuickSetupChannel::bale;
        cases.push_back({"product skipped, channel chosen", s, S::connect});
        // Bale is chosen but not active, and the key still leads to finish: any connected channel
        // completes this step in full mode, not just the chosen one.
        s.hasApiKey = true;
        cases.push_back({"an API key is a channel", s, S::finish});
    }
    {
        // No channel is selected in this block, yet the step is connect and not chooseChannel,
        // because the instagram mode leaves no choice to make.
        QuickSetupStatus s = seenStore(WorkspaceMode::instagramDm);
        s.hasProduct = true;
        s.telegramActive = true;
        cases.push_back({"instagram mode ignores telegram", s, S::connect});
        s.instagramActive = true;
        cases.push_back({"instagram mode connected", s, S::finish});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.resumeStep(false), c.expected);
        // Passing true restarts at welcome from every one of these states, including a finished
        // one.
        EXPECT_EQ(c.status.resumeStep(true), S::welcome);
    }
}

TEST_F(QuickSetupStatusTest, WizardStepsFollowTheEffectiveMode)
{
    using S = QuickSetupStep;
    QuickSetupStatus noStore;
    noStore.prefs.workspaceMode = WorkspaceMode::instagramDm;
    // The saved mode already counts before there is a store: chooseChannel is missing, while the
    // workspace and store steps remain.
    EXPECT_EQ(noStore.wizardSteps(), (QList<S>{S::welcome, S::profile, S::chooseWorkspace, S::store, S::product, S::connect, S::finish}));

    QuickSetupStatus full;
    full.hasStore = true;
    full.workspaceMode = WorkspaceMode::full;
    // The store's own mode wins over the one picked before it existed.
    full.prefs.workspaceMode = WorkspaceMode::instagramDm;
    // chooseChannel is present although the saved mode is instagram. With a store the workspace
    // and store steps drop out, but profile stays even when none is needed.
    EXPECT_EQ(full.wizardSteps(), (QList<S>{S::welcome, S::profile, S::product, S::chooseChannel, S::connect, S::finish}));

    // Only the store's mode differs from the list above, so the missing chooseChannel is due to it
    // alone.
    QuickSetupStatus dm = full;
    dm.workspaceMode = WorkspaceMode::instagramDm;
    EXPECT_EQ(dm.wizardSteps(), (QList<S>{S::welcome, S::profile, S::product, S::connect, S::finish}));
}

// --- the shell's entry

TEST_F(QuickSetupStatusTest, AutoLaunchByRole)
{
    struct Case
    {
        std::string role;
        bool launches;
    };
    const Case cases[] = {{"owner", true}, {"admin", true}, {"order_manager", false}, {"staff", false}, {"viewer", false}};
    // Each role gets its own store, because joinStoreAs() adds to the list and earlier stores
    // stay. A reused id would leave two memberships for one store, and a shared progress entry.
    long long id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        joinStoreAs(c.role, id++);
        // No product, no channel and no saved progress: a state that calls for the wizard, so the
        // role alone makes the difference.
        scriptReads(productTotal(0));
        EXPECT_EQ(test::run(QuickSetupService::shouldAutoLaunch(*session)), c.launches);
    }
}

TEST_F(QuickSetupStatusTest, AutoLaunchWithoutAStoreAndWhenSignedOut)
{
    // Nobody is signed in yet; the answer is a plain false and not an exception.
    EXPECT_FALSE(test::run(QuickSetupService::shouldAutoLaunch(*session)));

    signInWithoutStore();
    EXPECT_TRUE(test::run(QuickSetupService::shouldAutoLaunch(*session)));
    // Even after the wizard was left once: without a store it always comes back.
    test::run(QuickSetupService::markDismissed(*session));
    EXPECT_TRUE(test::run(QuickSetupService::shouldAutoLaunch(*session)));
}

TEST_F(QuickSetupStatusTest, AutoLaunchStopsOnceSeenWhileResumeStillShows)
{
    signIn();
    // These replies stay in force for the whole test, so the store is never activated and each
    // changed answer comes from the saved progress.
    scriptReads(productTotal(0));
    EXPECT_TRUE(test::run(QuickSetupService::shouldAutoLaunch(*session)));
    test::run(QuickSetupService::markWizardSeen(*session));
    EXPECT_FALSE(test::run(QuickSetupService::shouldAutoLaunch(*session)));
    // The true asks to resume, which overrides "seen" but, as the last check shows, not
    // "dismissed".
    EXPECT_TRUE(test::run(QuickSetupService::shouldLaunch(*session, true)));
    test::run(QuickSetupService::markDismissed(*session));
    EXPECT_FALSE(test::run(QuickSetupService::shouldLaunch(*session, true)));
}

} // namespace
