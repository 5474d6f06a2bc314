# Runs the batching check on small trees written under WORK and fails when it lets a clash
# through, or reports one where the batched build has none.
#   cmake -DPYTHON=<python3> -DSCRIPT=<cmake/CheckBatchNames.py> -DWORK=<scratch folder> -P BatchNamesCheckTest.cmake

cmake_minimum_required(VERSION 3.25)
set(failures "")

# check(<case> <first file's code> <second file's code> PASS|FAIL [<name the message gives>])
# The two files are Folder/First.cpp and Folder/Second.cpp; a third file in another folder
# defines every name the cases use, which never counts.
function(check case first second expected)
  set(root ${WORK}/${case})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/Folder/First.cpp "${first}\n")
  file(WRITE ${root}/Folder/Second.cpp "${second}\n")
  file(WRITE ${root}/Other/Third.cpp
       "namespace {\nint helper() { return 0; }\nconstexpr int spacing = 1;\nstruct Row {};\n}  // namespace\n")
  execute_process(COMMAND ${PYTHON} ${SCRIPT} ${root} Folder Other RESULT_VARIABLE result ERROR_VARIABLE error)
  if(expected STREQUAL "FAIL")
    if(result EQUAL 0)
      set(failures "${failures}\n  ${case}: passed, should have failed" PARENT_SCOPE)
    elseif(NOT error MATCHES "Folder: ${ARGV4} in First.cpp, Second.cpp")
      set(failures "${failures}\n  ${case}: the message does not name the clash: ${error}" PARENT_SCOPE)
    endif()
  elseif(NOT result EQUAL 0)
    set(failures "${failures}\n  ${case}: failed, should have passed: ${error}" PARENT_SCOPE)
  endif()
endfunction()

check(function-and-overload
      "namespace {\nint helper() { return 1; }\n}  // namespace"
      "namespace zeltara {\nnamespace {\n\nint helper(int n) {\n    return n;\n}\n\n}  // namespace\n}  // namespace zeltara"
      FAIL helper)
check(constant "namespace {\nconstexpr int spacing = 10;\n}" "namespace {\nconst int spacing{12};\n}" FAIL spacing)
check(type "namespace {\nstruct Row {\n    int a = 0;\n};\n}" "namespace a::b {\nnamespace {\nclass Row final : public Base {};\n}\n}" FAIL Row)
check(template-and-lambda
      "namespace {\ntemplate <typename T>\nT twice(T t) { return t + t; }\n}"
      "namespace {\nconst auto twice = [](int n) { return n * 2; };\n}" FAIL twice)
check(enumerator "namespace {\nenum Side { left, right };\n}" "namespace {\nconstexpr int right = 2;\n}" FAIL right)
check(aliases-of-two-types "namespace {\nusing Row = int;\n}" "namespace {\nusing Row = long;\n}" FAIL Row)
check(same-alias "namespace {\nusing json = nlohmann::json;\n}" "namespace {\nusing json = nlohmann::json;\n}" PASS)
check(named-namespace-members
      "namespace zeltara {\nint helper() { return 1; }\n}"
      "namespace {\nint other() {\n    int helper = 2;\n    return helper;\n}\nstruct Box {\n    int helper() const;\n};\n}" PASS)
check(comments-strings-and-macros
      "namespace {\n// int helper() { return 1; }\nconst char* text = \"int helper() {\";\n#define helper() 1\nTEST(Suite, helper) { EXPECT_TRUE(true); }\nQ_DECLARE_METATYPE(Box)\n}"
      "namespace {\n/* struct Row {}; */\nint helper() { return 2; }\n}" PASS)
check(overloads-in-one-file
      "namespace {\nint helper() { return 1; }\nint helper(int n) { return n; }\nstruct Row;\nstruct Row {};\n}"
      "namespace {\nint helpers() { return 3; }\nstruct Rows {};\n}" PASS)

if(failures)
  message(FATAL_ERROR "The batching check went wrong:${failures}")
endif()
