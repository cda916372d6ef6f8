# Every path a document names must exist, so that the map of the code never points at
# something moved or gone. Checks `code spans` holding a path (relative to the repository,
# or to source/ for "widgets/..." style names) and relative links [text](path).
#     cmake -DVELQ_ROOT=<repository> -DVELQ_DOCUMENTS=README.md,docs/architecture.md,...
#           -P cmake/CheckDocumentedPaths.cmake
# Placeholders (<layer>, *) and command lines (a span with a space) are left out.
cmake_minimum_required(VERSION 3.22)

if(NOT VELQ_ROOT OR NOT VELQ_DOCUMENTS)
    message(FATAL_ERROR "CheckDocumentedPaths: pass -DVELQ_ROOT and -DVELQ_DOCUMENTS")
endif()

string(REPLACE "," ";" VELQ_DOCUMENTS "${VELQ_DOCUMENTS}")
set(_velq_top_folders source apps tests tools cmake docs benchmarks resources packaging)
set(_velq_source_folders dsp state diagnostics processor presets widgets vu editor)

set(_velq_missing 0)
set(_velq_checked 0)
foreach(document IN LISTS VELQ_DOCUMENTS)
    file(READ "${VELQ_ROOT}/${document}" text)
    # Square brackets would keep CMake from splitting the matches into a list.
    string(REPLACE "[" "{" text "${text}")
    string(REPLACE "]" "}" text "${text}")
    get_filename_component(document_dir "${VELQ_ROOT}/${document}" DIRECTORY)

    string(REGEX MATCHALL "`[^` <>*]+/[^` <>*]*`" spans "${text}")
    foreach(span IN LISTS spans)
        string(REGEX REPLACE "^`|`$" "" path "${span}")
        string(REGEX REPLACE "/$" "" path "${path}")
        string(REGEX MATCH "^[^/]+" first "${path}")
        if(first IN_LIST _velq_top_folders)
            set(candidate "${VELQ_ROOT}/${path}")
        elseif(first IN_LIST _velq_source_folders)
            set(candidate "${VELQ_ROOT}/source/${path}")
        else()
            continue() # not a path of this repository ("L/R", "prepare / process")
        endif()
        math(EXPR _velq_checked "${_velq_checked} + 1")
        if(NOT EXISTS "${candidate}")
            message("${document}: ${path} does not exist")
            math(EXPR _velq_missing "${_velq_missing} + 1")
        endif()
    endforeach()

    string(REGEX MATCHALL "}\\([^):#]+\\)" links "${text}")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^}\\(|\\)$" "" path "${link}")
        math(EXPR _velq_checked "${_velq_checked} + 1")
        if(NOT EXISTS "${document_dir}/${path}")
            message("${document}: link ${path} does not exist")
            math(EXPR _velq_missing "${_velq_missing} + 1")
        endif()
    endforeach()
endforeach()

if(_velq_missing GREATER 0)
    message(FATAL_ERROR "CheckDocumentedPaths: ${_velq_missing} named path(s) do not exist")
endif()
message("CheckDocumentedPaths: ${_velq_checked} paths, all present")
