# The page script engine: duktape's amalgamation as duktape-dev ships it. The packaged library
# is built without the executor's interrupt counter, so a page script that never ends could not
# be stopped; the sources are compiled here with the counter and the time-out check on, the
# check being the host's (mvr_script_should_stop, the script context's step budget and memory
# cap). One function is added to the amalgamation: mvr_script_interrupt_soon makes the
# executor check at its next instruction rather than up to 262144 steps later, which the
# memory cap needs (every refused allocation costs duktape ten collections).
find_path(DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)

set(duktape_dir ${CMAKE_BINARY_DIR}/duktape)
file(READ ${DUKTAPE_SOURCE_DIR}/duktape.c duktape_c)
string(APPEND duktape_c [=[

#if defined(DUK_USE_INTERRUPT_COUNTER)
DUK_EXTERNAL void mvr_script_interrupt_soon(duk_context *ctx) {
	((duk_hthread *) ctx)->interrupt_counter = 0;
}
#endif
]=])
file(CONFIGURE OUTPUT ${duktape_dir}/duktape.c CONTENT "${duktape_c}" @ONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${duktape_dir}/duktape.h COPYONLY)
file(READ ${DUKTAPE_SOURCE_DIR}/duk_config.h duk_config)
foreach(option DUK_USE_INTERRUPT_COUNTER DUK_USE_EXEC_TIMEOUT_CHECK)
  string(FIND "${duk_config}" "#undef ${option}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "duk_config.h has no '#undef ${option}' to turn on")
  endif()
endforeach()
string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER\n" "#define DUK_USE_INTERRUPT_COUNTER\n"
       duk_config "${duk_config}")
string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK\n" [=[
#if defined(__cplusplus)
extern "C" int mvr_script_should_stop(void *udata);
#else
extern int mvr_script_should_stop(void *udata);
#endif
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) mvr_script_should_stop((udata))
]=] duk_config "${duk_config}")
file(CONFIGURE OUTPUT ${duktape_dir}/duk_config.h CONTENT "${duk_config}" @ONLY)

add_library(orvo_duktape STATIC ${duktape_dir}/duktape.c)
set_target_properties(orvo_duktape PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Third-party code: its warnings are not ours to fix.
target_compile_options(orvo_duktape PRIVATE -w)
target_include_directories(orvo_duktape SYSTEM PUBLIC ${duktape_dir})
target_link_libraries(orvo_duktape PUBLIC m)
