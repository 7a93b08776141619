/*
 * Pins the mapping between a workspace mode and its wire text. One exact string selects the
 * Instagram mode, and the other JSON values tried here, whatever their type, fall back to full.
 * Reading the mode from a store record is held to the same fallback.
 */
#include "core/session/workspace_mode.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(WorkspaceModeTest, FromApiTakesOnlyTheExactWireText)
{
    struct Case { Json value; WorkspaceMode expected; };
    // The case variants and the leading space are there to fail any matching that folds case or
    // trims.
    const Case cases[] = {
        {Json("instagram_dm"), WorkspaceMode::instagramDm},
        {Json("INSTAGRAM_DM"), WorkspaceMode::full},
        {Json("Instagram_dm"), WorkspaceMode::full},
        {Json(" instagram_dm"), WorkspaceMode::full},
        {Json("full"), WorkspaceMode::full},
        {Json("dm"), WorkspaceMode::full},
        {Json(""), WorkspaceMode::full},
        {Json(nullptr), WorkspaceMode::full},
        {Json(1), WorkspaceMode::full},
        {Json::object(), WorkspaceMode::full},
    };
    for (const auto& c : cases)
        EXPECT_EQ(workspaceModeFromApi(c.value), c.expected) << c.value.dump();
}

TEST(WorkspaceModeTest, WireTextsRoundTrip)
{
    EXPECT_EQ(workspaceModeToApi(WorkspaceMode::full), QStringLiteral("full"));
    EXPECT_EQ(workspaceModeToApi(WorkspaceMode::instagramDm), QStringLiteral("instagram_dm"));
    // Because unknown text also reads as full, only the instagram_dm leg proves that the parser
    // recognises what the writer emits.
    for (const auto mode : {WorkspaceMode::full, WorkspaceMode::instagramDm})
        EXPECT_EQ(workspaceModeFromApi(Json(workspaceModeToApi(mode).toStdString())), mode);
}

TEST(WorkspaceModeTest, StoreRecordWithoutModeIsFull)
{
    // A default Json is null, not an empty object, so the reader must cope with a record that has
    // no keys to look up.
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(Json()), WorkspaceMode::full);
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(Json::object()), WorkspaceMode::full);
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(Json{{"workspace_mode", nullptr}}), WorkspaceMode::full);
    EXPECT_EQ(StoreWorkspaceMode::workspaceMode(Json{{"id", 2}, {"workspace_mode", "instagram_dm"}}),
              WorkspaceMode::instagramDm);
}
