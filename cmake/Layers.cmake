# The program's layers, lowest first, and the source folders each may include.
# A target compiles against the view of its layer, a folder of links to those
# source folders and no others, so that an include against the layering does
# not compile.
set(vorn_layer_core core)
set(vorn_layer_platform ${vorn_layer_core} platform)
set(vorn_layer_app ${vorn_layer_platform} app)
set(vorn_layer_entry ${vorn_layer_app} entry)
set(vorn_layer_graphs ${vorn_layer_app} graphs)
set(vorn_layer_report ${vorn_layer_graphs} report)
set(vorn_layer_shell ${vorn_layer_app} entry graphs report shell)
# vorn-cli: the core alone, and its report command, which draws with the report.
set(vorn_layer_cli ${vorn_layer_core} cli)
set(vorn_layer_cli_report ${vorn_layer_report} cli)

# The view is made anew on every configure, holding exactly the links of its
# layer: a folder that a layer no longer sees must fail to compile in an old
# build folder as in a fresh one.
function(vorn_layer_view view)
  set(dir "${CMAKE_BINARY_DIR}/layers/${view}")
  get_property(made GLOBAL PROPERTY vorn_layer_view_${view})
  if(NOT made)
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    foreach(folder IN LISTS ARGN)
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${dir}/${folder}" SYMBOLIC)
    endforeach()
    set_property(GLOBAL PROPERTY vorn_layer_view_${view} TRUE)
  endif()
  set(vorn_view_dir "${dir}" PARENT_SCOPE)
endfunction()

# vorn_use_layer(TARGET LAYER): TARGET sees the folders of LAYER.
function(vorn_use_layer target layer)
  vorn_layer_view(${layer} ${vorn_layer_${layer}})
  target_include_directories(${target} PRIVATE "${vorn_view_dir}")
endfunction()

# vorn_use_test_layer(TARGET LAYER): a test of LAYER sees its folders and tests/.
function(vorn_use_test_layer target layer)
  vorn_layer_view(tests-${layer} ${vorn_layer_${layer}} tests)
  target_include_directories(${target} PRIVATE "${vorn_view_dir}")
endfunction()
