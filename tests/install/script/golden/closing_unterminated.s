/* expect:
runs on
to the end

*/
END "runs on
to the end
