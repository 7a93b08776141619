/*
 * Runs a SessionState against local development servers and checks both what it keeps and what it
 * sends during bootstrap, sign-in by code, store selection and creation, profile changes and
 * logout. The fixture makes a new session for each test; the session reads the shared prefs and
 * secrets when it is used, so a test can save a token or store id first and then call bootstrap.
 * Odd or failing answers are scripted on the server. The recurring question is whether the token,
 * user, selected store, saved store_id and x-store-id header change together, or stay as they were
 * when a step fails.
 */
#include "core/session/session_state.h"

#include "support/backend.h"
#include "support/coro.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace orvanta;
using devserver::Reply;

namespace {

// Runs the task and hands back the ApiException it ended in, or nullopt when it succeeded; the
// task's result is discarded. Other exceptions are not caught and fail the test.
template<typename T>
std::optional<ApiException> apiFailure(QCoro::Task<T>&& task)
{
    try {
        test::run(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    return std::nullopt;
}

// Keeps one entry for each request, in order, with nullopt where the header was absent, so
// positions match those of the requests.
std::vector<std::optional<std::string>> storeHeaders(const std::vector<devserver::RecordedRequest>& requests)
{
    std::vector<std::optional<std::string>> headers;
    for (const auto& r : requests)
        headers.push_back(r.header("x-store-id"));
    return headers;
}

// No selected store is a null record, and value() throws on anything but an object. Such a record
// is read as a null id instead, which gives nullopt.
std::optional<qint64> idOf(const Json& record)
{
    return SessionState::readId(record.is_object() ? record.value("id", Json()) : Json());
}

const QString kServerError = QStringLiteral("خطای سرور (500)");

} // namespace

class SessionStateTest : public test::BackendTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, because the session keeps using its prefs
        // and secrets for as long as it lives.
        BackendTest::SetUp();
        session = std::make_unique<SessionState>(prefs, secrets);
    }

    void TearDown() override
    {
        session.reset();
        BackendTest::TearDown();
    }

    // A token as the primary's own sign-in issues it, saved as the last run would have.
    std::string saveSignIn(const std::string& phone = "09120000001")
    {
        // Talks to the server directly and not through the session, so the session knows nothing
        // of the token until bootstrap reads it from secrets. No store_id is saved along with it.
        httplib::Client client("127.0.0.1", primary->port());
        const Json body{{"phone", phone}, {"code", primary->options().loginCode}};
        const auto res = client.Post("/api/auth/otp/verify", body.dump(), "application/json");
        EXPECT_TRUE(res && res->status == 200);
        // EXPECT_TRUE does not stop the function, so a missing response must not be dereferenced
        // here; the token is then empty.
        const std::string token = res ? Json::parse(res->body).value("token", std::string()) : std::string();
        secrets.set(QStringLiteral("token"), QString::fromStdString(token));
        return token;
    }

    // Signs in with a scripted answer carrying this user.
    void signInAs(const Json& user)
    {
        // The final 1 makes the scripted answer serve a single request; later sign-ins reach the
        // server's own handler again.
        primary->script("POST", "/auth/otp/verify", Reply::json(Json{{"token", "t"}, {"user", user}}), 1);
        test::run(session->verifyOtp(QStringLiteral("09120000001"), QStringLiteral("12345")));
    }

    void scriptMe(const Json& stores)
    {
        primary->script("GET", "/auth/me", Reply::json(Json{{"user", Json{{"id", 1}, {"name", "سارا"}, {"stores", stores}}}}));
    }

    static QString deadBase()
    {
        return QStringLiteral("http://127.0.0.1:%1/api").arg(devserver::DevServer::deadPort());
    }

    std::unique_ptr<SessionState> session;
};

TEST_F(SessionStateTest, BootstrapWithoutTokenSendsNothing)
{
    // A saved store id alone is no session: without a token, bootstrap returns before making any
    // request.
    prefs.setInteger(QStringLiteral("store_id"), 1);
    test::run(session->bootstrap());
    EXPECT_TRUE(allSentToEither().empty());
    EXPECT_FALSE(session->isLoggedIn());
    EXPECT_TRUE(session->user().is_null());
}

TEST_F(SessionStateTest, BootstrapWithRejectedTokenSignsOut)
{
    // An answer that rejects the token is the one case that clears the saved session. The two
    // tests after this one cover no answer and a server error, where the token has to survive.
    secrets.set(QStringLiteral("token"), QStringLiteral("revoked"));
    prefs.setInteger(QStringLiteral("store_id"), 1);
    test::run(session->bootstrap());
    EXPECT_EQ(secrets.peek(QStringLiteral("token")), std::nullopt);
    EXPECT_FALSE(prefs.contains(QStringLiteral("store_id")));
    EXPECT_EQ(session->api().token(), std::nullopt);
    EXPECT_EQ(session->api().storeId(), std::nullopt);
    EXPECT_TRUE(session->user().is_null());
    EXPECT_FALSE(session->isLoggedIn());
}

TEST_F(SessionStateTest, BootstrapWhileUnreachableKeepsTheSavedSession)
{
    secrets.set(QStringLiteral("token"), QStringLiteral("saved"));
    prefs.setInteger(QStringLiteral("store_id"), 2);
    // The bases are replaced only after the session exists, so the next request it makes must
    // already use the new ones.
    AppConfig::overrideForTesting({deadBase(), deadBase()});
    test::run(session->bootstrap());
    // Nobody is signed in for now, but the token and the store id stay saved, so a later start can
    // still restore the session.
    EXPECT_EQ(secrets.peek(QStringLiteral("token")), QStringLiteral("saved"));
    EXPECT_EQ(prefs.integer(QStringLiteral("store_id")), 2);
    EXPECT_TRUE(session->user().is_null());
    EXPECT_FALSE(session->isLoggedIn());
}

TEST_F(SessionStateTest, BootstrapAnswered5xxKeepsTheSavedSession)
{
    // A genuine token this time, which makes the scripted 500 the only thing wrong.
    saveSignIn();
    primary->script("GET", "/auth/me", Reply::error(500, "boom"));
    test::run(session->bootstrap());
    EXPECT_TRUE(secrets.peek(QStringLiteral("token")).has_value());
    EXPECT_TRUE(session->user().is_null());
}

TEST_F(SessionStateTest, BootstrapRestoresUserAndPicksAStore)
{
    // Saved store first; a saved store the user lost gives way to the first that loads.
    struct Case { std::optional<qint64> saved; qint64 expected; };
    // Three starts: nothing saved takes the first store, 1; a saved 2 is kept; a saved 99 is not
    // among the user's stores and falls back to 1.
    for (const Case& c : {Case{std::nullopt, 1}, Case{2, 2}, Case{99, 1}}) {
        SCOPED_TRACE(c.saved.value_or(-1));
        // Bootstrap writes the chosen store back to the prefs, so each case needs its own, or the
        // second would start from the first one's choice.
        MemoryPrefs casePrefs;
        MemorySecretStore caseSecrets;
        saveSignIn();
        // saveSignIn writes to the fixture's secrets, so the token is copied over to the store
        // this case uses.
        caseSecrets.set(QStringLiteral("token"), *secrets.peek(QStringLiteral("token")));
        if (c.saved)
            casePrefs.setInteger(QStringLiteral("store_id"), *c.saved);
        // Drops the sign-in and the requests of the round before, so that the first /auth/me found
        // below belongs to this bootstrap.
        clearSent();

        SessionState restored(casePrefs, caseSecrets);
        test::run(restored.bootstrap());
        EXPECT_TRUE(restored.isLoggedIn());
        EXPECT_EQ(json::text(restored.user(), "name"), QStringLiteral("سارا احمدی"));
        EXPECT_EQ(restored.stores().size(), 2u);
        EXPECT_EQ(idOf(restored.currentStore()), c.expected);
        EXPECT_TRUE(restored.currentStore().contains("capabilities"));
        EXPECT_EQ(restored.api().storeId(), c.expected);
        EXPECT_EQ(casePrefs.integer(QStringLiteral("store_id")), c.expected);
        const auto me = sentToEither("/auth/me");
        ASSERT_FALSE(me.empty());
        // Even with a store id saved, the user is asked for without a store header, since that id
        // is not confirmed until the store has loaded.
        EXPECT_EQ(me.front().header("x-store-id"), std::nullopt);
    }
}

TEST_F(SessionStateTest, SyncSkipsStoresThatFailToLoad)
{
    saveSignIn();
    // Store 77 does not load, "x" cannot be read as an id, and 2 loads and is selected.
    scriptMe(Json::array({Json{{"id", 77}}, Json{{"id", "x"}}, Json{{"id", 2}}}));
    test::run(session->bootstrap());
    EXPECT_EQ(idOf(session->currentStore()), 2);
    EXPECT_EQ(prefs.integer(QStringLiteral("store_id")), 2);
    // Each candidate was asked for under its own id before it was selected.
    const auto headers = storeHeaders(sentToEither("/stores/current"));
    // Three entries but two requests: the entry with the unreadable id is passed over without
    // asking the server.
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0], "77");
    EXPECT_EQ(headers[1], "2");
}

TEST_F(SessionStateTest, SyncWithNoLoadableStoreSelectsNone)
{
    saveSignIn();
    // The saved store 1 is not in the list below. When neither 77 nor 78 loads, the saved id must
    // go as well, or later requests would carry a store the session has not selected.
    prefs.setInteger(QStringLiteral("store_id"), 1);
    scriptMe(Json::array({Json{{"id", 77}}, Json{{"id", 78}}}));
    test::run(session->bootstrap());
    // Failing to load any store does not undo the sign-in; the user stays, with no store selected.
    EXPECT_TRUE(session->isLoggedIn());
    EXPECT_TRUE(session->currentStore().is_null());
    EXPECT_EQ(session->api().storeId(), std::nullopt);
    EXPECT_FALSE(prefs.contains(QStringLiteral("store_id")));
}

TEST_F(SessionStateTest, UserWithoutStoresSendsNoStoreHeaderAfterwards)
{
    saveSignIn("09351234567"); // a new number: a user without stores
    prefs.setInteger(QStringLiteral("store_id"), 1);
    test::run(session->bootstrap());
    EXPECT_TRUE(session->isLoggedIn());
    EXPECT_TRUE(session->stores().empty());
    EXPECT_TRUE(session->currentStore().is_null());
    EXPECT_TRUE(sentToEither("/stores/current").empty());

    // Clears the bootstrap's requests before a call that needs a store. The server's 400 and the
    // absent header show that the saved id 1 is not sent.
    clearSent();
    const auto failure = apiFailure(session->api().get(QStringLiteral("/orders/cursor")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 400);
    const auto sent = sentToEither("/orders/cursor");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("x-store-id"), std::nullopt);
}

TEST_F(SessionStateTest, UserRecordWithoutStoresListHasNoStores)
{
    // A missing list and a null one are treated alike: stores() is still an array, so callers can
    // take its size or loop over it without a check.
    for (const Json& user : {Json{{"id", 1}, {"name", "سارا"}}, Json{{"id", 1}, {"name", "سارا"}, {"stores", nullptr}}}) {
        signInAs(user);
        EXPECT_TRUE(session->isLoggedIn());
        EXPECT_TRUE(session->stores().is_array());
        EXPECT_TRUE(session->stores().empty());
        EXPECT_TRUE(session->currentStore().is_null());
    }
}

TEST_F(SessionStateTest, FailedSelectionKeepsThePreviousStoreAndId)
{
    saveSignIn();
    test::run(session->bootstrap());
    ASSERT_EQ(idOf(session->currentStore()), 1);

    // The store does not load.
    auto failure = apiFailure(session->selectStore(77));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 404);
    EXPECT_EQ(session->api().storeId(), 1);
    EXPECT_EQ(prefs.integer(QStringLiteral("store_id")), 1);
    EXPECT_EQ(idOf(session->currentStore()), 1);

    // The store loads but the user does not: nothing is committed either.
    primary->script("GET", "/auth/me", Reply::error(500, "boom"), 1);
    failure = apiFailure(session->selectStore(2));
    ASSERT_TRUE(failure);
    EXPECT_EQ(session->api().storeId(), 1);
    EXPECT_EQ(idOf(session->currentStore()), 1);

    // The script is spent, so the same selection now goes through, and the id, the saved value and
    // the record move to 2 together.
    test::run(session->selectStore(2));
    EXPECT_EQ(session->api().storeId(), 2);
    EXPECT_EQ(prefs.integer(QStringLiteral("store_id")), 2);
    EXPECT_EQ(idOf(session->currentStore()), 2);
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(session->currentStore()), WorkspaceMode::instagramDm);
}

TEST_F(SessionStateTest, AnswersOutsideTheEnvelopeAreServerErrors)
{
    const Json user{{"id", 1}, {"name", "سارا"}};
    struct Case { const char* name; Json answer; };
    // Each answer arrives as a successful reply with the wrong content. It must be reported like a
    // server failure, with status 500, and leave neither a token nor a user behind.
    const Case verifyCases[] = {
        {"token not a text", Json{{"token", 5}, {"user", user}}},
        {"token missing", Json{{"user", user}}},
        {"user not an object", Json{{"token", "t"}, {"user", Json::array()}}},
        {"answer a list", Json::array()},
    };
    for (const auto& c : verifyCases) {
        SCOPED_TRACE(c.name);
        primary->script("POST", "/auth/otp/verify", Reply::json(c.answer), 1);
        const auto failure = apiFailure(session->verifyOtp(QStringLiteral("09120000001"), QStringLiteral("12345")));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->statusCode(), 500);
        EXPECT_EQ(failure->message(), kServerError);
        EXPECT_EQ(session->api().token(), std::nullopt);
        EXPECT_TRUE(session->user().is_null());
    }

    saveSignIn();
    test::run(session->bootstrap());
    // A list under "data" is no store record, so the selection fails and store 1 stays.
    primary->script("GET", "/stores/current", Reply::json(Json{{"data", Json::array()}}), 1);
    auto failure = apiFailure(session->selectStore(2));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), kServerError);
    EXPECT_EQ(idOf(session->currentStore()), 1);

    // A text in place of the user object must not overwrite the user already held; the old name is
    // checked below.
    primary->script("PATCH", "/auth/profile", Reply::json(Json{{"user", "سارا"}}), 1);
    failure = apiFailure(session->updateProfile(QStringLiteral("سارا")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 500);
    EXPECT_EQ(json::text(session->user(), "name"), QStringLiteral("سارا احمدی"));
}

TEST_F(SessionStateTest, VerifySendsTermsVersionOnlyWhenGiven)
{
    struct Case { std::optional<QString> version; std::optional<std::string> sent; };
    // An empty version counts as not given: the field is left out of the body rather than sent as
    // empty text.
    const Case cases[] = {{std::nullopt, std::nullopt}, {QString(), std::nullopt}, {QStringLiteral("1403-01"), "1403-01"}};
    for (const auto& c : cases) {
        // The same session signs in three times, so earlier requests are dropped to let the size
        // check below count this one alone.
        clearSent();
        test::run(session->verifyOtp(QStringLiteral("09120000001"), QString::fromStdString(primary->options().loginCode), c.version));
        const auto sent = sentToEither("/auth/otp/verify");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header("x-store-id"), std::nullopt);
        const Json body = sent[0].json();
        EXPECT_EQ(body["phone"], "09120000001");
        if (c.sent)
            EXPECT_EQ(body["accepted_terms_version"], *c.sent);
        else
            EXPECT_FALSE(body.contains("accepted_terms_version"));
        EXPECT_TRUE(session->isLoggedIn());
        EXPECT_TRUE(secrets.peek(QStringLiteral("token")).has_value());
        EXPECT_EQ(idOf(session->currentStore()), 1);
    }

    const auto wrong = apiFailure(session->verifyOtp(QStringLiteral("09120000001"), QStringLiteral("00000")));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->statusCode(), 422);
    // The text of a refused code comes from the server's answer and is passed on unchanged, unlike
    // the general text used for unreadable answers.
    EXPECT_EQ(wrong->message(), QStringLiteral("کد وارد شده نادرست است."));
}

TEST_F(SessionStateTest, OtpConfigAndSendReturnTheAnswer)
{
    const Json config = test::run(session->otpConfig());
    EXPECT_EQ(config["sandbox"], false);
    EXPECT_TRUE(config["legal"].is_object());
    const Json sent = test::run(session->sendOtp(QStringLiteral("09120000001")));
    EXPECT_TRUE(sent.contains("message"));
    // The body holds the phone number and nothing else; comparing the whole object would catch an
    // added field.
    EXPECT_EQ(sentToEither("/auth/otp/send").at(0).json(), (Json{{"phone", "09120000001"}}));

    const auto invalid = apiFailure(session->sendOtp(QStringLiteral("12")));
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->statusCode(), 422);
}

TEST_F(SessionStateTest, NeedsProfile)
{
    EXPECT_FALSE(session->needsProfile()); // nobody signed in

    struct Case { const char* name; Json user; bool expected; };
    // Two things ask for a profile: a flag that is the boolean true, or a name that is missing,
    // null or blank. The text "true" does not count as the flag, so with a proper name the answer
    // is false.
    const Case cases[] = {
        {"named", Json{{"id", 1}, {"name", "سارا"}, {"needs_profile", false}}, false},
        {"flagged", Json{{"id", 1}, {"name", "سارا"}, {"needs_profile", true}}, true},
        {"flag as text", Json{{"id", 1}, {"name", "سارا"}, {"needs_profile", "true"}}, false},
        {"spaces only", Json{{"id", 1}, {"name", "   "}}, true},
        {"no name", Json{{"id", 1}}, true},
        {"null name", Json{{"id", 1}, {"name", nullptr}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signInAs(c.user);
        EXPECT_EQ(session->needsProfile(), c.expected);
    }
}

TEST_F(SessionStateTest, UpdateProfileReplacesTheUser)
{
    // This number belongs to a user who still needs a profile, as the check before the update
    // confirms.
    saveSignIn("09351234567");
    test::run(session->bootstrap());
    ASSERT_TRUE(session->needsProfile());
    test::run(session->updateProfile(QStringLiteral("نگار")));
    // Read from the session without another bootstrap, so the user must have been replaced by the
    // record in the answer to the update.
    EXPECT_FALSE(session->needsProfile());
    EXPECT_EQ(json::text(session->user(), "name"), QStringLiteral("نگار"));
    const auto sent = sentToEither("/auth/profile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PATCH");
    EXPECT_EQ(sent[0].header("x-store-id"), std::nullopt);
}

TEST_F(SessionStateTest, CreateStoreSelectsTheNewStore)
{
    saveSignIn();
    test::run(session->bootstrap());

    // The referral code is blank and is left out of the request, while the spaces around the name
    // are sent as they stand.
    const Json answer = test::run(session->createStore(QStringLiteral(" فروشگاه تازه "), WorkspaceMode::instagramDm,
                                                       QStringLiteral("   ")));
    const auto sent = sentToEither("/stores");
    // The lookup takes the whole path, so the requests to /stores/current made by bootstrap and by
    // the selection are not counted.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("x-store-id"), std::nullopt);
    EXPECT_EQ(sent[0].json(), (Json{{"name", " فروشگاه تازه "}, {"workspace_mode", "instagram_dm"}}));

    const auto newId = idOf(answer["data"]);
    ASSERT_TRUE(newId);
    EXPECT_EQ(idOf(session->currentStore()), newId);
    EXPECT_EQ(session->api().storeId(), newId);
    // The user had two stores; the third shows that the list was loaded again after the create.
    EXPECT_EQ(session->stores().size(), 3u);
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(session->currentStore()), WorkspaceMode::instagramDm);

    test::run(session->createStore(QStringLiteral("دوم"), WorkspaceMode::full, QStringLiteral(" ref-7 ")));
    // The code is trimmed before sending: " ref-7 " arrives as "ref-7". The last request is taken
    // because the first create is still recorded.
    EXPECT_EQ(sentToEither("/stores").back().json()["referral_code"], "ref-7");
}

TEST_F(SessionStateTest, CreatedStoreWithoutIdIsAnError)
{
    saveSignIn();
    test::run(session->bootstrap());
    // No id, an id that is not a number, and no "data" at all. Each comes with status 201, so the
    // store was made but cannot be selected, and the message has to say so.
    for (const Json& answer : {Json{{"data", Json{{"name", "x"}}}}, Json{{"data", Json{{"id", "abc"}}}}, Json::object()}) {
        primary->script("POST", "/stores", Reply::json(answer, 201), 1);
        const auto failure = apiFailure(session->createStore(QStringLiteral("x"), WorkspaceMode::full));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->statusCode(), 500);
        EXPECT_EQ(failure->message(), QStringLiteral("فروشگاه ساخته شد اما شناسه نامعتبر است."));
        EXPECT_EQ(idOf(session->currentStore()), 1);
    }
}

// Made, then not selected (the store could not be read): sending the create
// again would make a second store, so the failure is one whose outcome the
// stores must show, and the previous store stays selected.
TEST_F(SessionStateTest, AStoreMadeButNotSelectedIsAFailureOfUnknownOutcome)
{
    saveSignIn();
    test::run(session->bootstrap());
    // Set after bootstrap, which reads the current store itself and would otherwise receive this
    // failure in place of the create.
    scriptEither("GET", "/stores/current", Reply::error(500, "خطای سرور (500)"), 1);
    const auto failure = apiFailure(session->createStore(QStringLiteral("تازه"), WorkspaceMode::full));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->outcomeUnknown());
    EXPECT_EQ(idOf(session->currentStore()), 1);
    // Exactly one POST: the failed read must not lead to the create being sent again.
    EXPECT_EQ(sentToEither("POST", "/stores").size(), 1u);
}

TEST_F(SessionStateTest, SetWorkspaceModeReloadsTheStore)
{
    saveSignIn();
    test::run(session->bootstrap());
    test::run(session->setWorkspaceMode(WorkspaceMode::instagramDm));

    const auto sent = sentToEither("/stores/current");
    ASSERT_FALSE(sent.empty());
    // Reads and the change share one path, so the change is picked out by its method.
    const auto patch = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.method == "PATCH"; });
    ASSERT_NE(patch, sent.end());
    // Unlike the profile and create requests, this one acts on the selected store and must name it
    // in the header.
    EXPECT_EQ(patch->header("x-store-id"), "1");
    EXPECT_EQ(patch->json(), (Json{{"workspace_mode", "instagram_dm"}}));
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(session->currentStore()), WorkspaceMode::instagramDm);
    // The store list was reloaded with the new mode too.
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(session->stores().at(0)), WorkspaceMode::instagramDm);
}

TEST_F(SessionStateTest, LogoutSignsOutEvenWhenUnreachable)
{
    saveSignIn();
    test::run(session->bootstrap());
    ASSERT_TRUE(session->isLoggedIn());
    // Both bases unreachable (stopping the servers would wait out kept-alive connections).
    AppConfig::overrideForTesting({deadBase(), deadBase()});

    // A failure to reach the server must stay inside logout: an exception leaving the task would
    // come out of run and fail the test. The local session is cleared all the same.
    test::run(session->logout());
    EXPECT_FALSE(session->isLoggedIn());
    EXPECT_TRUE(session->user().is_null());
    EXPECT_TRUE(session->stores().empty());
    EXPECT_TRUE(session->currentStore().is_null());
    EXPECT_EQ(secrets.peek(QStringLiteral("token")), std::nullopt);
    EXPECT_FALSE(prefs.contains(QStringLiteral("store_id")));
}

TEST_F(SessionStateTest, LogoutRevokesTheToken)
{
    saveSignIn();
    test::run(session->bootstrap());
    test::run(session->logout());
    const auto sent = sentToEither("/auth/logout");
    ASSERT_EQ(sent.size(), 1u);
    // The logout request goes out with the token, which the test reads back from it below, but
    // without a store.
    EXPECT_EQ(sent[0].header("x-store-id"), std::nullopt);
    EXPECT_TRUE(sent[0].body.empty());

    // The old token no longer opens the session.
    SessionState next(prefs, secrets);
    // Logout removed the token from secrets, so it is recovered from the recorded request and
    // saved again. The 7 characters cut off are "Bearer " with its space. The bootstrap that
    // follows must then be refused by the server.
    secrets.set(QStringLiteral("token"), QString::fromStdString(sent[0].header("authorization")->substr(7)));
    test::run(next.bootstrap());
    EXPECT_FALSE(next.isLoggedIn());
}

TEST(SessionReadIdTest, ReadsIntegersRealsAndNumericText)
{
    struct Case { Json value; std::optional<qint64> expected; };
    // A real number counts only when it is whole, so 12.0 reads as 12 and 12.9 gives nullopt
    // instead of being cut down to 12. Text has to be a number throughout.
    const Case cases[] = {
        {Json(12), 12}, {Json(12.0), 12}, {Json("12"), 12}, {Json("abc"), std::nullopt}, {Json(nullptr), std::nullopt},
        // A fraction is no id.
        {Json(12.9), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionState::readId(c.value), c.expected) << c.value.dump();
}

TEST_F(SessionStateTest, ReplacingTheStoreTakesOnlyTheSelectedStoresRecord)
{
    // Nothing is selected yet: no record is taken.
    EXPECT_FALSE(session->replaceCurrentStore(Json{{"id", 1}}));
    saveSignIn();
    test::run(session->bootstrap());
    ASSERT_EQ(idOf(session->currentStore()), 1);

    struct Case
    {
        const char* name;
        Json store;
        bool taken;
    };
    // Store 1 is selected at this point. Only an object with that same id is accepted; a missing
    // id, 0 or a list holding the right record is refused.
    const Case cases[] = {
        {"another store", Json{{"id", 2}, {"name", "پوشاک ترمه"}}, false},
        {"no id", Json{{"name", "گالری نقش"}}, false},
        {"id zero", Json{{"id", 0}, {"name", "x"}}, false},
        {"not an object", Json::array({Json{{"id", 1}}}), false},
        {"the selected store", Json{{"id", 1}, {"name", "گالری نقش"}, {"settings", {{"wordpress_push_ready", true}}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy taken before the call, so a refused record can be shown to have changed nothing.
        const Json before = session->currentStore();
        EXPECT_EQ(session->replaceCurrentStore(c.store), c.taken);
        // An accepted record replaces the old one whole. Fields that only the old record had are
        // gone, so a caller must pass a complete store and not just the changed parts.
        EXPECT_EQ(session->currentStore(), c.taken ? c.store : before);
    }
}
