#pragma once

#include <QString>

namespace orvanta {

// The names and one-line hints of the Instagram tools, in the current
// language; the channels hub, the Instagram pages and the home screens show
// the same words.
class InstagramCopy final
{
public:
    static QString homeTitle();
    static QString settingsHub();
    static QString connect();
    static QString keywordReplies();
    static QString keywordRepliesHint();
    static QString commentToDm();
    static QString commentToDmHint();
    static QString manualComments();
    static QString manualCommentsHint();
    static QString checkout();
    static QString checkoutHint();
    static QString menuVitrine();
    static QString menuVitrineHint();
    static QString smartAssistant();
    static QString smartAssistantHint();

    // Page introductions, notes and how-to texts of the Instagram pages.
    static QString commentIntro();
    static QString keywordVsVitrine();
    static QString checkoutVsVitrine();
    static QString switchesInstant();
    static QString catalogAsVitrine();
    static QString saveLater();
    static QString formHowToTitle();
    static QString vitrineHowToTitle();
    // Several lines each, an empty line where the text pauses.
    static QString engageIntro();
    static QString formHowToBody();
    static QString vitrineHowToBody();

    InstagramCopy() = delete;
};

} // namespace orvanta
