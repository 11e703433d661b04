# The layer of every library and program of ours, listed once. Lowest first:
#
#   libs         plain libraries: no Qt, none of ours but other plain libraries
#   platform     the stand-ins for the platform services (src/platform/os); "sim" targets
#                (the simulated devices) belong to it, but only platform, main and test
#                code may link them
#   frameworks   Qt-side engines and device access (src/frameworks)
#   app_model    the application shell's libraries and the models (src/app/code)
#   controllers  src/app/code/controller
#   view_models  src/app/code/view_model
#   main         the program and the libraries only it links (src/app/code/main)
#
# A target may link targets of its own layer or of a lower one, never in a cycle.
# Targets defined under tests/, bench/ and fuzz/ need no line: they may link anything
# and nothing else may link them. The CTest "layer_check" (cmake/check_layers.py) reads
# CMake's dependency graph and fails on a cycle, an upward edge or a target missing here.

set(VN_LAYERS libs platform frameworks app_model controllers view_models main)

# vn_layer(<target> <layer>): <layer> is one of VN_LAYERS or "sim".
macro(vn_layer target layer)
  list(APPEND VN_LAYER_TABLE "${target}=${layer}")
endmacro()

set(VN_LAYER_TABLE "")

# libs
vn_layer(vn_thread_annotations libs)
vn_layer(lib_vlink libs)
vn_layer(vntp libs)
vn_layer(vntp_objects libs)
vn_layer(vntp_internal libs)
vn_layer(pictora_cnn libs)
vn_layer(vn_image libs)
vn_layer(vn_perspective libs)
vn_layer(vn_chip_lib libs)
vn_layer(vn_beamformer libs)
vn_layer(vn_whiteboard libs)
vn_layer(vn_whiteboard_internal libs)
vn_layer(wb_table_embed libs)

# platform
vn_layer(vn_os_window platform)
vn_layer(vn_os_usb platform)
vn_layer(vn_os_usb_linux platform)
vn_layer(vn_os_audio platform)
vn_layer(vn_os_audio_linux platform)
vn_layer(vn_os_capture platform)
vn_layer(vn_os_capture_linux platform)
vn_layer(vn_os_network platform)
vn_layer(vn_os_network_linux platform)
vn_layer(vn_os_shell platform)
vn_layer(vn_os_uvc platform)
vn_layer(vn_os_uvc_linux platform)
vn_layer(vn_os_backends platform)
vn_layer(vn_os_keychain platform)
vn_layer(vn_os_power platform)
vn_layer(vn_fic760x platform)
vn_layer(vn_sonix_cam platform)
vn_layer(vn_at32_isp platform)
vn_layer(vn_cw32_isp platform)
vn_layer(vn_csk_burn platform)
vn_layer(vn_os_vcam platform)
vn_layer(vn_sim_hid sim)
vn_layer(vn_sim_audio sim)
vn_layer(vn_sim_vlink sim)
vn_layer(vn_sim_devsim sim)
vn_layer(vn_sim_devsim_saved sim)
vn_layer(vn_devsim sim)
vn_layer(vn_sim_usb sim)
vn_layer(vn_sim_capture sim)
vn_layer(vn_sim_network sim)
vn_layer(vn_sim_shell sim)
vn_layer(vn_sim_scenario sim)
vn_layer(vn_sim_register sim)
vn_layer(vn_sim sim)
vn_layer(vn_sim_uvc sim)
vn_layer(vn_sim_fic760x sim)
vn_layer(vn_sim_sonix sim)
vn_layer(vn_sim_vntp sim)
vn_layer(vn_sim_rist sim)

# frameworks
vn_layer(vn_tool frameworks)
vn_layer(vn_tool_tasks frameworks)
vn_layer(vn_device_types frameworks)
vn_layer(vn_device_link frameworks)
vn_layer(vn_hid_wire frameworks)
vn_layer(vn_usb_access frameworks)
vn_layer(vn_uvc_parameter frameworks)
vn_layer(vn_usb_uvc frameworks)
vn_layer(vn_uvc_async frameworks)
vn_layer(vn_net_device frameworks)
vn_layer(vn_usb_mic frameworks)
vn_layer(vn_sonix frameworks)
vn_layer(vn_usb_upg_enum frameworks)
vn_layer(vn_fic760x_uvc frameworks)
vn_layer(vn_hid_protocol frameworks)
vn_layer(vn_av_capture frameworks)
vn_layer(vn_av_output frameworks)
vn_layer(vn_av_syncer frameworks)
vn_layer(vn_remote_interpret frameworks)
vn_layer(vn_usb_manager frameworks)
vn_layer(vn_av_engines frameworks)
vn_layer(vn_remote_device_manage frameworks)
vn_layer(vn_media_graph frameworks)
vn_layer(vn_blocking_queue frameworks)
vn_layer(vn_audio_engine frameworks)
vn_layer(vn_audio_monitor frameworks)
vn_layer(vn_http frameworks)
vn_layer(vn_upgrade_base frameworks)

# app_model
vn_layer(vn_filestore app_model)
vn_layer(vn_legacy_migration app_model)
vn_layer(vn_log app_model)
vn_layer(vn_apptool app_model)
vn_layer(vn_ntp app_model)
vn_layer(vn_perf_monitor app_model)
vn_layer(vn_camera_monitoring app_model)
vn_layer(vn_mac_fps_policy app_model)
vn_layer(vn_network_utils app_model)
vn_layer(vn_system_helpers app_model)
vn_layer(vn_framework_widget app_model)
vn_layer(vn_title_expand_window app_model)
vn_layer(vn_setting app_model)
vn_layer(vn_application app_model)
vn_layer(vn_language app_model)
vn_layer(vn_support_device_config app_model)
vn_layer(vn_filter_model app_model)
vn_layer(vn_push_pull_param app_model)
vn_layer(vn_color_grading_types app_model)
vn_layer(vn_device_model app_model)
vn_layer(vn_device_registry app_model)
vn_layer(vn_device_control app_model)
vn_layer(vn_net_config app_model)
vn_layer(vn_hid_config app_model)
vn_layer(vn_obs_core app_model)
vn_layer(vn_canvas_capture app_model)
vn_layer(vn_video_effect app_model)
vn_layer(vn_render_probe app_model)
vn_layer(vn_obs_video_input frameworks)
vn_layer(vn_obs_keystone_filter frameworks)
vn_layer(vn_keystone_homography libs)
vn_layer(vn_av_model app_model)
vn_layer(vn_protobuf app_model)
vn_layer(vn_rpc app_model)
vn_layer(vn_region app_model)
vn_layer(vn_oauth app_model)
vn_layer(vn_auth app_model)
vn_layer(vn_fic760x_control app_model)

# controllers
vn_layer(vn_av_support controllers)
vn_layer(vn_media_audio controllers)
vn_layer(vn_media_capturers controllers)
vn_layer(vn_media_net_capturer controllers)
vn_layer(vn_upgrade_session controllers)

# view_models

# main
vn_layer(vn_runguard main)
vn_layer(vn_startup main)
vn_layer(vn_net_device_startup main)
vn_layer(vn_net_config_startup main)
vn_layer(vn_hid_config_startup main)
vn_layer(vn_device_registry_startup main)
vn_layer(vn_obs_startup main)
vn_layer(vn_cloud_startup main)
vn_layer(vn_auth_startup main)
vn_layer(vn_chiplib_startup main)
vn_layer(vn_usb_startup main)
vn_layer(vn_upgrade_startup main)
vn_layer(vantrel_studio main)
vn_layer(vn_av_startup main)
vn_layer(vn_vcam_extension main)
vn_layer(vantrel_vcam main)
vn_layer(vn_virtual_audio main)
vn_layer(vantrel_vaudio main)

# --- the check ----------------------------------------------------------------------

# Every target defined in the tree: "<name>\t<type>\t<folder>\t<layer>" lines in
# <build>/vn_layers/targets.txt, read by the check beside the dependency graph.
function(vn_write_target_manifest)
  list(JOIN VN_LAYERS " " order)
  set(lines "#layers ${order}\n")
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    if(rel STREQUAL "")
      set(rel ".")
    endif()
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
        continue()
      endif()
      set(layer "")
      foreach(row IN LISTS VN_LAYER_TABLE)
        if(row MATCHES "^${t}=(.*)$")
          set(layer "${CMAKE_MATCH_1}")
        endif()
      endforeach()
      string(APPEND lines "${t}\t${type}\t${rel}\t${layer}\n")
    endforeach()
  endwhile()
  file(WRITE "${CMAKE_BINARY_DIR}/vn_layers/targets.txt" "${lines}")
endfunction()

vn_write_target_manifest()

if(VN_BUILD_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # Configures the tree once more in a scratch folder with every part switched on, so the
  # graph holds the tests, benchmarks and fuzz targets too; nothing is compiled.
  add_test(NAME layer_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/check_layers.py
      --source ${CMAKE_SOURCE_DIR}
      --scratch ${CMAKE_BINARY_DIR}/layer_check
      --cmake ${CMAKE_COMMAND}
      --generator ${CMAKE_GENERATOR}
      --c-compiler ${CMAKE_C_COMPILER}
      --cxx-compiler ${CMAKE_CXX_COMPILER})
  set_tests_properties(layer_check PROPERTIES TIMEOUT 300)
  add_test(NAME layer_check_rules
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/layers/test_check_layers.py)
endif()
