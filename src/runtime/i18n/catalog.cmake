# Builds the Russian catalogue into morvek_base: the catalogue files, in their
# reading order, become one generated source.
set(MORVEK_CATALOG_FILES
  common.txt game.txt world.txt battle.txt editor.txt
  studio.txt events.txt translate.txt telemetry.txt cloud.txt install.txt options.txt)

set(morvek_catalog_dir ${CMAKE_CURRENT_LIST_DIR})
set(morvek_catalog_out ${CMAKE_CURRENT_BINARY_DIR}/i18n_catalog.cpp)
list(TRANSFORM MORVEK_CATALOG_FILES PREPEND ${morvek_catalog_dir}/ OUTPUT_VARIABLE morvek_catalog_paths)
list(JOIN MORVEK_CATALOG_FILES "," morvek_catalog_names)

add_custom_command(
  OUTPUT ${morvek_catalog_out}
  COMMAND ${CMAKE_COMMAND} -DDIR=${morvek_catalog_dir} -DFILES=${morvek_catalog_names}
          -DOUT=${morvek_catalog_out} -P ${morvek_catalog_dir}/embed.cmake
  DEPENDS ${morvek_catalog_paths} ${morvek_catalog_dir}/embed.cmake
  COMMENT "Embedding the interface text catalogue"
  VERBATIM)
target_sources(morvek_base PRIVATE ${morvek_catalog_out})
