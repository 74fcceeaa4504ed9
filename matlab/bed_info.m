%BED_INFO  placeholder
