# Libraries whose threads share state. The one list: with VN_THREAD_SAFETY_CHECK (clang)
# they are compiled with -Wthread-safety as an error (target vn_thread_safety_check),
# and the tests that exercise them carry the label "threaded" and are built by the
# target vn_threaded_tests, which scripts/test.sh runs under ThreadSanitizer. A library
# that links vn_thread_annotations must be listed here (the check build insists).
set(VN_THREADED_LIBS
  vn_audio_vm
  vn_usb_access
  vn_usb_manager
  vn_audio_engine
  vn_media_audio
  vn_os_backends
  vn_os_audio
  vn_usb_mic
  vn_os_uvc
  vn_usb_uvc
  vn_sim_uvc
  vn_os_keychain
  vn_net_device
  vn_fic760x
  vn_sim_fic760x
  vn_sim_sonix
  vn_os_vcam
  vn_vcam_extension
  vn_av_output
  vn_av_syncer
  vn_av_sinks
  vn_usb_uart
  vn_tool_tasks
  vn_usb_lut3d_cdc
  vn_media_convert
  vn_ffmpeg_log_filter
  vn_latency_stats
  vn_upgrade_controllers
  vn_motor_control
  vn_listen_control
  vn_staged_upgrade
  vn_uvc_filter
  vn_virtual_mic
  vn_vntp_lane_decoders
  vn_vntp_receiver
  vn_retouch_effect
  vn_framework_widget
  vn_preview_items
  vn_log
  vn_virtual_camera
  vn_media_net_capturer
)

# Libraries that link vn_thread_annotations only for the race detector's hand-over marks
# (VnTsanHandover.h, VnTsanPostedCall.h) and hold no annotated lock.
set(VN_TSAN_MARK_LIBS
  vn_live_base
  vn_obs_core
  vn_obs_retouch_filter
  vn_render_probe
)

# Controllers and engines that own threads but are not compiled with -Wthread-safety:
# the tests that link one of them (directly or through libraries of its own folder)
# are labelled "threaded" too. A test of a library not listed here that runs its threads
# (vntp's sessions) sets the target property VN_THREADED_TEST.
set(VN_THREAD_OWNERS
  vn_media_controller
  vn_device_view_controller
  vn_av_engines
  vn_media_capturers
)

option(VN_THREAD_SAFETY_CHECK "Compile the threaded libraries with clang's -Wthread-safety as an error" OFF)

# Test executables that link a threaded library, directly or through libraries of the
# library's own area (the parent folder of its source folder; for VN_THREAD_OWNERS the
# source folder itself) or through the tests' own rigs, so that tests of the layers
# above are not swept in.
function(_vn_links_threaded target lib area out)
  set(tests "${CMAKE_SOURCE_DIR}/tests")
  set(found FALSE)
  set(todo ${target})
  set(seen "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ideps ${t} INTERFACE_LINK_LIBRARIES)
    foreach(d IN LISTS deps ideps)
      if(d STREQUAL lib)
        set(found TRUE)
        break()
      endif()
      if(TARGET ${d})
        get_target_property(dir ${d} SOURCE_DIR)
        get_target_property(imported ${d} IMPORTED)
        if(NOT imported AND (dir STREQUAL area OR dir MATCHES "^${area}/" OR dir MATCHES "^${tests}/"))
          list(APPEND todo ${d})
        endif()
      endif()
    endforeach()
    if(found)
      break()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_vn_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vn_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(vn_thread_safety_apply)
  foreach(lib IN LISTS VN_THREADED_LIBS VN_THREAD_OWNERS VN_TSAN_MARK_LIBS)
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "${lib} in cmake/VnThreadSafety.cmake is not a target")
    endif()
  endforeach()
  _vn_collect_targets(${CMAKE_SOURCE_DIR} all)

  if(VN_THREAD_SAFETY_CHECK)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "VN_THREAD_SAFETY_CHECK needs clang (use the tsa preset)")
    endif()
    foreach(t IN LISTS all)
      get_target_property(type ${t} TYPE)
      if(type MATCHES "LIBRARY$" AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT t IN_LIST VN_THREADED_LIBS
         AND NOT t IN_LIST VN_TSAN_MARK_LIBS)
        get_target_property(deps ${t} LINK_LIBRARIES)
        if(vn_thread_annotations IN_LIST deps)
          message(FATAL_ERROR "${t} links vn_thread_annotations: add it to VN_THREADED_LIBS in cmake/VnThreadSafety.cmake")
        endif()
      endif()
    endforeach()
    add_custom_target(vn_thread_safety_check)
    foreach(lib IN LISTS VN_THREADED_LIBS)
      target_compile_options(${lib} PRIVATE -Wthread-safety -Werror=thread-safety)
      add_dependencies(vn_thread_safety_check ${lib})
    endforeach()
  endif()

  if(NOT VN_BUILD_TESTS)
    return()
  endif()
  add_custom_target(vn_threaded_tests)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT type STREQUAL "EXECUTABLE" OR NOT dir MATCHES "^${CMAKE_SOURCE_DIR}/tests/")
      continue()
    endif()
    # A test left out of the ThreadSanitizer stage names its reason in this property.
    get_target_property(left_out ${t} VN_TSAN_LEFT_OUT)
    if(left_out)
      continue()
    endif()
    get_target_property(hit ${t} VN_THREADED_TEST)
    foreach(lib IN LISTS VN_THREADED_LIBS VN_THREAD_OWNERS)
      if(NOT hit)
        get_target_property(area ${lib} SOURCE_DIR)
        if(lib IN_LIST VN_THREADED_LIBS)
          get_filename_component(area "${area}" DIRECTORY)
        endif()
        _vn_links_threaded(${t} ${lib} "${area}" hit)
      endif()
      if(hit)
        add_dependencies(vn_threaded_tests ${t})
        # Labelled once ctest has read the test list of ${t} (discovered or not).
        set(script "${CMAKE_BINARY_DIR}/vn_threaded/${t}_label.cmake")
        file(WRITE "${script}"
          "if(DEFINED ${t}_TESTS)\n"
          "  set_tests_properties(\${${t}_TESTS} PROPERTIES LABELS threaded)\n"
          "else()\n"
          "  set_tests_properties(${t} PROPERTIES LABELS threaded)\n"
          "endif()\n")
        set_property(DIRECTORY ${dir} APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# Runs once every folder has defined its targets.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vn_thread_safety_apply)
