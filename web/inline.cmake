# Writes OUT: the page IN with the script SCRIPT in place of the line "<!-- page.js -->".
file(READ ${IN} page)
file(READ ${SCRIPT} script)
string(REPLACE "<!-- page.js -->" "<script>\n${script}</script>" page "${page}")
file(WRITE ${OUT} "${page}")
