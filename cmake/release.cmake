# What the package, the manual pages and the AppStream data say about this
# release, each read from the one place that holds it:
# - the web page, mail address and rights holder from src/dialogs/projectinfo.h,
#   which the About dialog shows;
# - the release date from the newest entry of share/changelog, whose version must
#   be the project's.
# Sets SORVANE_HOMEPAGE, SORVANE_MAINTAINER, SORVANE_RIGHTS_HOLDER,
# SORVANE_COPYRIGHT_YEAR, SORVANE_APPSTREAM_ID,
# SORVANE_RELEASE_DATE (YYYY-MM-DD) and SORVANE_RELEASE_EPOCH (seconds).

function(sorvane_project_info name out)
  set(header ${PROJECT_SOURCE_DIR}/src/dialogs/projectinfo.h)
  file(STRINGS ${header} line REGEX " ${name}(\\[\\])? = ")
  # The value: a quoted text or a number, up to the semicolon (escaped in the list).
  if(NOT line MATCHES " = \"?([^\";\\]+)")
    message(FATAL_ERROR "${header} holds no ${name}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Days from 1970-01-01 to the given day of the Gregorian calendar.
function(sorvane_days_since_epoch year month day out)
  math(EXPR y "${year} - (14 - ${month}) / 12")
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

sorvane_project_info(projectWebPage SORVANE_HOMEPAGE)
sorvane_project_info(projectMailAddress mail)
sorvane_project_info(projectRightsHolder SORVANE_RIGHTS_HOLDER)
sorvane_project_info(projectCopyrightYear SORVANE_COPYRIGHT_YEAR)
set(SORVANE_MAINTAINER "${SORVANE_RIGHTS_HOLDER} <${mail}>")

# The AppStream ID is the web page's host name reversed: sorvane.example.org
# gives org.example.sorvane.
if(NOT SORVANE_HOMEPAGE MATCHES "^https?://([^/:]+)")
  message(FATAL_ERROR "projectWebPage is no http(s) address: ${SORVANE_HOMEPAGE}")
endif()
string(REPLACE "." ";" host_parts "${CMAKE_MATCH_1}")
list(REVERSE host_parts)
list(JOIN host_parts "." SORVANE_APPSTREAM_ID)

# The newest entry of the changelog: "sorvane (VERSION) ..." and its closing
# line " -- NAME <MAIL>  Mon, 14 Dec 2026 12:00:00 +0000".
set(changelog ${PROJECT_SOURCE_DIR}/share/changelog)
file(STRINGS ${changelog} newest_version LIMIT_COUNT 1 REGEX "^sorvane \\(")
file(STRINGS ${changelog} newest_signature LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT newest_version MATCHES "^sorvane \\(([^)]+)\\)")
  message(FATAL_ERROR "${changelog}: no entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${changelog}: the newest entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}; "
                      "add an entry for ${PROJECT_VERSION}")
endif()
if(NOT newest_signature MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${changelog}: the newest entry has no date")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month EQUAL 0)
  message(FATAL_ERROR "${changelog}: the newest entry's month is no English abbreviation")
endif()
sorvane_days_since_epoch(${year} ${month} ${day} days)
math(EXPR SORVANE_RELEASE_EPOCH "${days} * 86400")
math(EXPR SORVANE_RELEASE_DATE "${year} * 10000 + ${month} * 100 + ${day}")
string(REGEX REPLACE "^(....)(..)(..)$" "\\1-\\2-\\3" SORVANE_RELEASE_DATE "${SORVANE_RELEASE_DATE}")
