# cmake -P: the players' zip from a folder of its own, so that the zip holds one
# folder of that name and nothing else. -DSTAGE= -DFOLDER= -DZIP= -DFILES= -DLICENCES=
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/${FOLDER}/licences)
file(COPY ${FILES} DESTINATION ${STAGE}/${FOLDER})
file(COPY ${LICENCES} DESTINATION ${STAGE}/${FOLDER}/licences)
file(REMOVE ${ZIP})
# One date for every file, so that the same programs make the same zip.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip --mtime=2026-01-01
                        ${FOLDER}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
