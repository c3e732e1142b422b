# Runs one fuzz target for SECONDS from a copy of its seed corpus; fails on any crash or report.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(EXISTS ${SEEDS})
  file(GLOB seeds ${SEEDS}/*)
  if(seeds)
    file(COPY ${seeds} DESTINATION ${WORK})
  endif()
endif()
# Inputs may grow to the sizes the formats allow (a packet of 32 KiB, texts of 2048 bytes, long lists).
if(NOT MAXLEN)
  set(MAXLEN 70000)
endif()
execute_process(COMMAND ${EXE} -max_total_time=${SECONDS} -max_len=${MAXLEN} -rss_limit_mb=2048
                        -print_final_stats=1 ${WORK}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target ${EXE} failed with ${rc}")
endif()
