# Warnings for the project's own targets: call frameweld_warnings(target).
function(frameweld_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()
