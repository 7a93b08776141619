#pragma once

// Shared pieces of the seeded routes. Every function here reads or changes
// server.data(): call it with server.mutex() held.

#include "dev_server.h"

#include <optional>
#include <string>

namespace orvanta::devserver {

void registerAuthRoutes(DevServer& server);
void registerStoreRoutes(DevServer& server);
void registerOrderRoutes(DevServer& server);
void registerDownloadRoutes(DevServer& server);
void registerOnboardingRoutes(DevServer& server);
void registerChannelRoutes(DevServer& server);
// The store's own bots: connecting them and their settings sections.
void registerBotRoutes(DevServer& server);
// Broadcasts through the bots and Bale Safir's test message.
void registerBotMessageRoutes(DevServer& server);
// The next broadcast fails part way (locks the mutex).
void failNextBroadcast(DevServer& server);
void registerCatalogRoutes(DevServer& server);
void registerOrderFormRoutes(DevServer& server);
void registerCustomerRoutes(DevServer& server);
namespace catalog {
// The product list, its bulk tools, catalog jobs, price sheets and labels.
void registerProductRoutes(DevServer& server);
}
void registerStoreInfoRoutes(DevServer& server);
void registerTeamRoutes(DevServer& server);
void registerTodoRoutes(DevServer& server);
void registerPlatformTicketRoutes(DevServer& server);
// The store's own help desk, its FAQ and its SMS wallet and campaigns.
void registerTicketRoutes(DevServer& server);
void registerFaqRoutes(DevServer& server);
void registerSmsRoutes(DevServer& server);
// Marks an SMS top-up paid by its payment token, as the local payment page's
// button does (locks the mutex); whether it was waiting.
bool payTopup(DevServer& server, const std::string& token);
void registerActivityRoutes(DevServer& server);
// Adds an entry to the store's activity log (actor null: the system).
void logActivity(DevServer& server, long long storeId, const Json* actor, const std::string& summary);
// The operator answers a platform ticket: the given one (by id or by the
// number the app shows), else the newest one still waiting for an answer, of
// any store (locks the mutex). The ticket's id, or none.
std::optional<long long> addOperatorReply(DevServer& server, std::optional<long long> ticketId = std::nullopt);
// The member opened the Telegram link they started (the given token, else the
// newest): their Telegram counts as linked (locks the mutex). Why not, or none.
std::optional<std::string> completeTelegramLink(DevServer& server, const std::string& token = {});
void registerIntegrationRoutes(DevServer& server);
void registerChannelPostRoutes(DevServer& server);
void registerChannelDirectoryRoutes(DevServer& server);
void registerOrderDocumentRoutes(DevServer& server);
void registerOrderSettingsRoutes(DevServer& server);
// Stock, movements, transfers and warehouses.
void registerInventoryRoutes(DevServer& server);
// Discount codes with their report, templates and preview.
void registerDiscountRoutes(DevServer& server);
// Adds a new pending order to the store, as a customer's checkout would (locks the mutex).
Json addGeneratedOrder(DevServer& server, long long storeId);
// The Instagram inbox: conversations, their messages and media, the assistant's drafts and pending replies.
void registerInboxRoutes(DevServer& server);
// Selling on Instagram: attachments, the connect gate and link, checkout in DM, selling in a chat.
void registerSellRoutes(DevServer& server);
// Opens Instagram to the stores waiting on the connection waitlist; how many (locks the mutex).
int approveInstagramWaitlist(DevServer& server);
// Checkout in DM, its product search and the first-DM welcome as the Instagram
// home reads them ({"enabled"} each). Call with server.mutex() held.
Json instagramSellFeatures(DevServer& server, long long storeId);
// The chat of store 2 that waits for a card receipt, if any (locks the mutex).
std::optional<long long> receiptChat(DevServer& server);
// A customer of the Instagram store writes: in the given chat, else in one of
// its recent chats in turn, or as a new customer (locks the mutex).
struct CustomerMessage
{
    long long conversationId = 0;
    bool newCustomer = false;
    Json message;
};
CustomerMessage addCustomerMessage(DevServer& server, std::optional<long long> conversationId = std::nullopt, bool newCustomer = false);
// The store's chats for the home screens.
struct InboxCounts
{
    long long open = 0;
    long long unread = 0;
    long long needsReply = 0;
    long long expiring = 0;
};
InboxCounts inboxCounts(DevServer& server, long long storeId);

// The start menu, showcase packs, story replies, lead forms and their
// answers, and the smart assistant's settings and trial replies.
void registerEngageRoutes(DevServer& server);
// A customer wrote `text` in the conversation: while the store's assistant
// holds sensitive replies for approval, one naming its keywords waits as a
// pending reply.
void queueApprovalReply(DevServer& server, Json& conversation, const std::string& text);
// Story replies, lead forms and the smart assistant as the Instagram home
// reads them. Call with server.mutex() held.
Json instagramEngageFeatures(DevServer& server, long long storeId);
// The store's SMS wallet (made when it has none), which also pays the assistant.
Json& smsWalletOf(DevServer& server, long long storeId);

// The caller of a request: the signed-in user and, for store-scoped requests,
// the store of "X-Store-Id" with the user's role in it. `denied` holds the
// answer to send instead when the request may not go on.
struct Caller
{
    Json* user = nullptr;
    Json* store = nullptr;
    std::string role;
    std::optional<Reply> denied;

    explicit operator bool() const { return !denied.has_value(); }
};

// 401 without a valid bearer token.
Caller signedIn(DevServer& server, const RecordedRequest& request);
// signedIn, then 400 without "X-Store-Id", 404 for an unknown store and 403
// for a store the user is no member of.
Caller inStore(DevServer& server, const RecordedRequest& request);
// The store of the caller; 0 when none.
long long storeIdOf(const Caller& caller);
// Whether a record ("store_id") belongs to the store, or to the caller's store.
bool ofStore(const Json& item, long long storeId);
bool ofStore(const Json& item, const Caller& caller);
// The top-level list of the data, made when missing.
Json& listOf(DevServer& server, const char* name);
// Whether the store's bot of the type ("telegram", "bale") is connected.
bool botConnected(DevServer& server, long long storeId, const std::string& type);

// A new random bearer token for the user, valid until revoked.
std::string issueToken(DevServer& server, long long userId);
void revokeToken(DevServer& server, const std::string& token);
std::optional<std::string> bearerToken(const RecordedRequest& request);

Json* findUser(DevServer& server, long long id);
Json* findUserByPhone(DevServer& server, const std::string& phone);
Json* findStore(DevServer& server, long long id);
// The user's role in the store, or nullopt for a non-member.
std::optional<std::string> memberRole(const Json& store, long long userId);
// One more than the largest "id" of the list (1 for an empty list).
long long nextId(const Json& list);

// The user as "/auth/me" returns it, with the list of the user's stores.
Json userRecord(DevServer& server, const Json& user);
// A store as "/stores/current" returns it for a member of the given role.
Json currentStoreRecord(const Json& store, const std::string& role);

std::optional<long long> idOf(const Json& value);
std::string trimmed(const std::string& text);
std::string nowIso();

} // namespace orvanta::devserver
