#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta {

// One Instagram post as a product suggestion, from the backend or read from
// Instagram's public pages.
struct InstagramImportPost
{
    QString id;
    QString caption;
    QStringList imageUrls;
    QString suggestedName;
    QString suggestedDescription;
    // Toman.
    std::optional<double> suggestedPrice;

    // The suggested name, else the caption's first line, else "پست اینستاگرام".
    QString title() const;
    std::optional<QString> thumbUrl() const;

    static InstagramImportPost fromJson(const Json& record);
    friend bool operator==(const InstagramImportPost&, const InstagramImportPost&) = default;
};

// One page of a profile's posts.
struct InstagramPostsPage
{
    std::optional<QString> cursor;
    bool hasMore = false;
    QList<InstagramImportPost> posts;
};

struct InstagramImportContext
{
    bool instagramActive = false;
    std::optional<QString> connectedUsername;

    static InstagramImportContext fromJson(const Json& record);
};

// What one input resolves to: a profile (username) or a post (url, preview).
struct InstagramResolveResult
{
    QString type;
    std::optional<QString> username;
    std::optional<QString> url;
    std::optional<InstagramImportPost> preview;
    bool ownPage = false;

    bool isProfile() const { return type == QLatin1String("profile"); }
    static InstagramResolveResult fromJson(const Json& record);
};

struct InstagramImportBatchResult
{
    QList<Json> created;
    QList<Json> errors;

    static InstagramImportBatchResult fromJson(const Json& record);
};

} // namespace orvanta
