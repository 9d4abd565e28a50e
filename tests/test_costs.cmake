# The long tests, with their seconds on two cores (ctest -j2). ctest starts
# the costliest tests first when it knows their cost, from here or from the
# last run's record in the build folder; a fresh build has no record, and a
# long test started last holds the whole run up. A name no longer defined is
# passed over.
set(morvek_test_costs
  DemoPlay.TheDemoWonThroughTheWindow 63
  DemoPlay.TheDemoOnAnUprightTouchScreen 60
  DemoPlay.TheDemoInRussian 46
  BenchProgram.MySettingsFromTheOptionsRunsShowsAndSaves 32
  DemoPlay.TheDemoAt800x600 29
  AiDayHash.FixedAtEveryPlannerThreadCount 22
  BattleTask.AMapBattleFromTheMenuToTheMap 14
  MinimapInstall.TheFrameAndIconsInEachCornerFlatAndTilted 10
  WatchTask.ABattleWatchedToItsEndThenSkipped 8
  AfterRunProgram.AShortDemoGamePassesAndEachFaultFailsItsCheck 8
  AuthorsScreen.FromTheMenuAtFourSizes 7
  MapProgram.TheSameWalkInRussian 6
  Sizes/ArmyProgram.ARecruitMovedSelectedTheTreeAndBack/Touch 6
  MinimapProgram.DraggedAndResizedAndKept 6
  MapProgram.FromTheMainMenuToAWalkOnTheMap 6
  AuthorsScreen.AtPixelScaleTwo 6
  StagingProgram.ScenesAsReviewed 5
  MapProgram.TooltipsAndTheGangsAttack 5
  MapProgram.TooltipsAndTheGangsAttackInRussian 4
  MinimapTouchProgram.TopRightAndBottomLeft 4
  MenuProgram.ReviewedPictures 4
  StagingProgram.StagedMapIsTheOneReachedThroughNewGameAndTheClassChoice 4
  MinimapProgram.TheTiltedOutlineAndTheArmyList 4
  Tsan.KeeperTest.StressEndingSessionsNeverBringsAMarkerBack 4
  Screens/MarketProgram.OakfordsMarketBuysAndSells/phone 4
  MapProgram.TheOptionsOverTheFrozenMap 4
  Watch.ACutActionDriftsAndARecordedRetreatEndsTheBattle 4
  Sizes/ArmyProgram.ARecruitMovedSelectedTheTreeAndBack/Desktop 3
  SaveKill.AKilledWriterLeavesAWholeSave 3
)
while(morvek_test_costs)
  list(POP_FRONT morvek_test_costs name cost)
  set_tests_properties(${name} PROPERTIES COST ${cost})
endwhile()
