# The long tests, with their seconds on a busy 8-core machine. ctest starts
# the costliest tests first when it knows their cost, from here or from the
# last run's record in the build folder; a fresh build has no record, and a
# long test started last holds the whole run up. A name no longer defined is
# passed over.
set(morvek_test_costs
  DemoPlay.TheDemoWonThroughTheWindow 179
  DemoPlay.TheDemoOnAnUprightTouchScreen 153
  DemoPlay.TheDemoInRussian 139
  DemoPlay.TheDemoAt800x600 93
  AiDayHash.FixedAtEveryPlannerThreadCount 51
  BattleTask.AMapBattleFromTheMenuToTheMap 37
  BenchProgram.MySettingsFromTheOptionsRunsShowsAndSaves 34
  MenuProgram.ReviewedPictures 30
  AuthorsScreen.AtPixelScaleTwo 24
  MinimapInstall.TheFrameAndIconsInEachCornerFlatAndTilted 24
  AuthorsScreen.FromTheMenuAtFourSizes 23
  MapProgram.FromTheMainMenuToAWalkOnTheMap 23
  StagingProgram.ScenesAsReviewed 20
  MapProgram.TheSameWalkInRussian 20
  MapProgram.TooltipsAndTheGangsAttackInRussian 19
  MapProgram.TooltipsAndTheGangsAttack 19
  MinimapProgram.DraggedAndResizedAndKept 17
  WatchTask.ABattleWatchedToItsEndThenSkipped 15
  AfterRunProgram.AShortDemoGamePassesAndEachFaultFailsItsCheck 14
  MinimapTouchProgram.TopRightAndBottomLeft 13
  StagingProgram.StagedMapIsTheOneReachedThroughNewGameAndTheClassChoice 13
  MapProgram.TheOptionsOverTheFrozenMap 13
  MinimapProgram.TheTiltedOutlineAndTheArmyList 10
)
while(morvek_test_costs)
  list(POP_FRONT morvek_test_costs name cost)
  set_tests_properties(${name} PROPERTIES COST ${cost})
endwhile()
