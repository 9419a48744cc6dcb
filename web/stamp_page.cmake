# Writes the service worker with the build's version (a hash of every file
# of the page) and its list of files, and the list alone (page-files.txt,
# for make serve). Run with -DOUT=folder -DSOURCE=service-worker.js
# -DFILES=name,name,...
string(REPLACE "," ";" FILES "${FILES}")
set(hashed "")
foreach(name ${FILES})
  file(SHA256 ${OUT}/${name} one)
  string(APPEND hashed "${name} ${one}\n")
endforeach()
string(SHA256 version "${hashed}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
set(PAGE_FILES "")
foreach(name ${FILES})
  if(PAGE_FILES)
    string(APPEND PAGE_FILES ", ")
  endif()
  string(APPEND PAGE_FILES "'${name}'")
endforeach()
configure_file(${SOURCE} ${OUT}/service-worker.js @ONLY)
list(APPEND FILES service-worker.js)
string(REPLACE ";" "\n" listed "${FILES}")
file(WRITE ${OUT}/page-files.txt "${listed}\n")
