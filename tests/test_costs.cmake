# The long tests, with their seconds on two cores (ctest -j3, as scripts/test
# runs it there). ctest starts the costliest tests first when it knows their
# cost, from here or from the last run's record in the build folder; a fresh
# build has no record, and a long test started last holds the whole run up. A
# name no longer defined is passed over.
set(morvek_test_costs
  DemoPlay.TheDemoOnAnUprightTouchScreen 81
  DemoPlay.TheDemoWonThroughTheWindow 74
  DemoPlay.TheDemoInRussian 54
  DemoPlay.TheDemoAt800x600 37
  BenchProgram.MySettingsFromTheOptionsRunsShowsAndSaves 31
  StudioScript.ANewPackageMadeWrittenAndPlayedToVictory 29
  AiDayHash.FixedAtEveryPlannerThreadCount 29
  StudioScript.TheSameInRussian 28
  EditorPlay.AMapMadeSavedTestPlayedAndOpenedAgain 16
  PackagesPlay.EachExampleOpensInTheStudioAndPlays 16
  CloudWindows.StagedPictures 15
  MinimapInstall.TheFrameAndIconsInEachCornerFlatAndTilted 13
  Downloads.ATimeOutMarksTheHostSlowOnlyWithAFloor 12
  HolidayPictures.TheGreetingAndTheBusyLabelAsReviewed 11
  EditorPlay.TheSameInRussian 11
  HubPlay.AMapAndAPackageInstalledPlayedAndRemoved 10
  Languages/Conflict.BothComputersQuickSaveOneOfflineAndNeitherSaveIsLost/1 10
  BattleTask.AMapBattleFromTheMenuToTheMap 10
  Languages/Conflict.BothComputersQuickSaveOneOfflineAndNeitherSaveIsLost/0 9
  AuthorsScreen.FromTheMenuAtFourSizes 9
  HubPlay.TheSameInRussian 9
  AfterRunProgram.AShortDemoGamePassesAndEachFaultFailsItsCheck 8
  MenuProgram.ReviewedPictures 7
  WatchTask.ABattleWatchedToItsEndThenSkipped 7
  MinimapTouchProgram.TopRightAndBottomLeft 7
  MapProgram.FromTheMainMenuToAWalkOnTheMap 7
  MapProgram.TheSameWalkInRussian 7
  MinimapProgram.DraggedAndResizedAndKept 6
  AuthorsScreen.AtPixelScaleTwo 6
  ArchiveMember.SizeCap 6
  Tsan.KeeperTest.StressEndingSessionsNeverBringsAMarkerBack 6
  TelemetryWindows.StagedPictures 6
  StagingProgram.StagedMapIsTheOneReachedThroughNewGameAndTheClassChoice 6
  MapProgram.TooltipsAndTheGangsAttack 6
  LackingInTheProgram.AModInTheCatalogueIsDownloadedFirst 5
  StagingProgram.ScenesAsReviewed 5
  CloudProgram.TheExitWaitsAtMostFourSecondsForAStalledServer 5
  MapProgram.TheOptionsOverTheFrozenMap 5
  HubUnpack.EntryCountIsCheckedBeforeAnythingIsWritten 5
  Languages/UpdateWalk.TakenOfferIsDownloadedCheckedAndSwappedIn/0 5
  MapProgram.TooltipsAndTheGangsAttackInRussian 5
  Languages/UpdateWalk.TakenOfferIsDownloadedCheckedAndSwappedIn/1 5
  StudioProgram.TheExamplePackageWithoutAFolder 5
  Watch.ACutActionDriftsAndARecordedRetreatEndsTheBattle 5
  Languages/SecondComputer.ASavePushedOnOneComputerLoadsOnTheOtherWithTheSameState/1 5
  LackingStaged.ReviewedPicturesOfTheFourOffers 5
  SaveCarry.ABigMapPlaysOnAfterSavesAsUnbrokenAtEveryPlannerCount 5
  MapProgram.ATouchRestShowsAnArmysTooltipInRussian 4
  MapProgram.TheOpeningShowInRussian 4
  Languages/SecondComputer.ASavePushedOnOneComputerLoadsOnTheOtherWithTheSameState/0 4
  Languages/ConsentWalk.BeforeConsentOnlyTheDaysPingIsSentAfterItABattlesReport/1 4
  MenuProgram.ReviewedPromotions 4
  Languages/UpdateWalk.DownloadOfAnotherDigestIsRefusedAndTheProgramStays/0 4
  Languages/ConsentWalk.BeforeConsentOnlyTheDaysPingIsSentAfterItABattlesReport/0 4
)
while(morvek_test_costs)
  list(POP_FRONT morvek_test_costs name cost)
  set_tests_properties(${name} PROPERTIES COST ${cost})
endwhile()
