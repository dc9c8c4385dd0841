# ovisto_check_layers(): the layers may only link downwards. A library or program defined in
#   platform/    links platform/ libraries only
#   shared/      links platform/ and shared/
#   service/     links platform/, shared/ and service/
#   console/     links platform/, shared/, components/ and console/ (never service/)
#   components/  links platform/, shared/ and components/
# Outside libraries (imported targets, plain names) are not judged; tests/ and bench/ may link
# anything. Configuring fails on a link that runs back up.
function(_ovisto_layer_of dir out)
  file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${dir}")
  string(REGEX MATCH "^[^/]+" top "${relative}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

function(_ovisto_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _ovisto_collect_targets("${child}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(ovisto_check_layers)
  set(allowed_platform platform)
  set(allowed_shared platform shared)
  set(allowed_service platform shared service)
  set(allowed_components platform shared components)
  set(allowed_console platform shared components console)
  _ovisto_collect_targets("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    _ovisto_layer_of("${dir}" layer)
    if(NOT DEFINED allowed_${layer})
      continue()  # tests/, bench/
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(link_dir ${link} SOURCE_DIR)
      _ovisto_layer_of("${link_dir}" link_layer)
      if(NOT link_layer IN_LIST allowed_${layer})
        message(FATAL_ERROR "${target} (${layer}/) links ${link} (${link_layer}/): "
                            "${layer}/ may only link ${allowed_${layer}}")
      endif()
    endforeach()
  endforeach()
endfunction()
