# fiscana_add_subdirs(<dir>...): adds each sub-folder that has a CMakeLists.txt, in the order given.
function(fiscana_add_subdirs)
  foreach(d IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
