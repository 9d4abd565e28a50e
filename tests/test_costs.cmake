# The long tests, with their seconds on two cores (ctest -j3, as scripts/test
# runs it there). ctest starts the costliest tests first when it knows their
# cost, from here or from the last run's record in the build folder; a fresh
# build has no record, and a long test started last holds the whole run up. A
# name no longer defined is passed over.
set(morvek_test_costs
  DemoPlay.TheDemoOnAnUprightTouchScreen 63
  DemoPlay.TheDemoWonThroughTheWindow 60
  DemoPlay.TheDemoInRussian 53
  DemoPlay.TheDemoAt800x600 35
  StudioScript.ANewPackageMadeWrittenAndPlayedToVictory 35
  BenchProgram.MySettingsFromTheOptionsRunsShowsAndSaves 31
  StudioScript.TheSameInRussian 27
  AiDayHash.FixedAtEveryPlannerThreadCount 18
  CloudWindows.StagedPictures 17
  PackagesPlay.EachExampleOpensInTheStudioAndPlays 14
  Downloads.ATimeOutMarksTheHostSlowOnlyWithAFloor 12
  EditorPlay.AMapMadeSavedTestPlayedAndOpenedAgain 12
  HolidayPictures.TheGreetingAndTheBusyLabelAsReviewed 10
  Languages/Conflict.BothComputersQuickSaveOneOfflineAndNeitherSaveIsLost/1 10
  BattleTask.AMapBattleFromTheMenuToTheMap 10
  MinimapInstall.TheFrameAndIconsInEachCornerFlatAndTilted 9
  Languages/Conflict.BothComputersQuickSaveOneOfflineAndNeitherSaveIsLost/0 9
  EditorPlay.TheSameInRussian 8
  MinimapTouchProgram.TopRightAndBottomLeft 8
  TelemetryWindows.StagedPictures 8
  AfterRunProgram.AShortDemoGamePassesAndEachFaultFailsItsCheck 7
  AuthorsScreen.FromTheMenuAtFourSizes 7
  ArchiveMember.SizeCap 7
  MapProgram.TheSameWalkInRussian 6
  MapProgram.FromTheMainMenuToAWalkOnTheMap 6
  TerrainShader.OnlyABlockMixingRoadWithOtherGroundNarrowsTheRoad 6
  AuthorsScreen.AtPixelScaleTwo 6
  HubPlay.AMapAndAPackageInstalledPlayedAndRemoved 6
  TerrainShader.NoWaterFramesLeaveAtlasWaterWithoutIce 6
  MenuProgram.ReviewedPictures 6
  HubPlay.TheSameInRussian 6
  MinimapProgram.DraggedAndResizedAndKept 5
  StagingProgram.ScenesAsReviewed 5
  Tsan.KeeperTest.StressEndingSessionsNeverBringsAMarkerBack 5
  WatchTask.ABattleWatchedToItsEndThenSkipped 5
  TerrainShader.EveryVariantBindsNoMoreTextureUnitsThanTheDeviceHas 5
  SaveKill.AKilledWriterLeavesAWholeSave 5
  CloudProgram.TheExitWaitsAtMostFourSecondsForAStalledServer 5
  Languages/ConsentWalk.BeforeConsentOnlyTheDaysPingIsSentAfterItABattlesReport/0 5
  HubUnpack.EntryCountIsCheckedBeforeAnythingIsWritten 5
  StagingProgram.StagedMapIsTheOneReachedThroughNewGameAndTheClassChoice 5
  MapProgram.TooltipsAndTheGangsAttackInRussian 5
  TerrainShader.FourEqualCodesKeepThePlainTexture 4
  MenuProgram.ReviewedPromotions 4
  Languages/ConsentWalk.BeforeConsentOnlyTheDaysPingIsSentAfterItABattlesReport/1 4
  LackingInTheProgram.AModInTheCatalogueIsDownloadedFirst 4
  TerrainDraw.CachedGroundWithOverlayEqualsTheWholeGround 4
  MinimapProgram.TheTiltedOutlineAndTheArmyList 4
  Languages/UpdateWalk.TakenOfferIsDownloadedCheckedAndSwappedIn/1 4
  Ground.LiveWaterDrawsTheOverlayEveryFrameInTheWaterStage 4
)
while(morvek_test_costs)
  list(POP_FRONT morvek_test_costs name cost)
  set_tests_properties(${name} PROPERTIES COST ${cost})
endwhile()
